#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QLabel;
class QSlider;

// The "Custom" effect's Rate and Tempo sliders: the factor each stands for is
// shown beside it ("×1.0"), and a button puts both back where they start.
class TCustomSliders : public QObject
{
    Q_OBJECT

public:
    TCustomSliders(QSlider *ARate, QLabel *ARateFactor, QSlider *ATempo, QLabel *ATempoFactor, QAbstractButton *AReset);

    // Both factors back to 1.
    void Reset();

    // "×0.1", "×1.0", "×12.5": every position's factor is exact with one decimal.
    static QString FactorText(double AFactor);

private:
    void ShowFactors();

    QSlider *FRate;
    QLabel *FRateFactor;
    QSlider *FTempo;
    QLabel *FTempoFactor;
};
