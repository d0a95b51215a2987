/*
 * Ties the Custom effect's Rate and Tempo sliders to labels that show each slider's factor and to
 * a button that resets both. The constructor sizes the labels and connects slider changes to
 * ShowFactors and the button to Reset. Reset only moves the sliders, and their valueChanged
 * signals update the labels.
 */
#include "gui/CustomSliders.h"

#include "effects/EffectPresets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

TCustomSliders::TCustomSliders(QSlider *ARate, QLabel *ARateFactor, QSlider *ATempo, QLabel *ATempoFactor,
                               QAbstractButton *AReset)
    : QObject(ARate)
    , FRate(ARate)
    , FRateFactor(ARateFactor)
    , FTempo(ATempo)
    , FTempoFactor(ATempoFactor)
{
    // Room for the widest factor, so the sliders keep their length while they move.
    const int widest = ARateFactor->fontMetrics().horizontalAdvance(FactorText(TempoFactorAt(ATempo->maximum())));
    ARateFactor->setMinimumWidth(widest);
    ATempoFactor->setMinimumWidth(widest);
    connect(ARate, &QSlider::valueChanged, this, &TCustomSliders::ShowFactors);
    connect(ATempo, &QSlider::valueChanged, this, &TCustomSliders::ShowFactors);
    connect(AReset, &QAbstractButton::clicked, this, &TCustomSliders::Reset);
    // Shows the factors for the starting positions before any slider moves.
    ShowFactors();
}

void TCustomSliders::Reset()
{
    // setValue emits valueChanged only when the position differs, so labels already right stay
    // untouched.
    FRate->setValue(RatePositionAtStart);
    FTempo->setValue(TempoPositionAtStart);
}

QString TCustomSliders::FactorText(double AFactor)
{
    // Fixed notation with one decimal, so a factor of 2 reads "×2.0".
    return QStringLiteral("×") + QString::number(AFactor, 'f', 1);
}

void TCustomSliders::ShowFactors()
{
    FRateFactor->setText(FactorText(RateFactorAt(FRate->value())));
    FTempoFactor->setText(FactorText(TempoFactorAt(FTempo->value())));
}
