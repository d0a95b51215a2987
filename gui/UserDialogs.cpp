/*
 * Each kind of box first looks for an installed answer, held in a function-local static
 * std::function; when one is set it takes the call and nothing is shown, otherwise the real modal
 * Qt box or dialog runs. Message and question boxes are parented by BoxOwner so that they centre
 * over the right window. Both file dialogs go through ExecFileDialog, which turns the request's
 * flags and "Text|patterns" filter into QFileDialog settings and writes the chosen file back into
 * the request. The Set functions replace an answer for the rest of the program's life.
 */
#include "gui/UserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// A function-local static is built on first use, so it never depends on the order in which statics
// are set up; a default, empty std::function tests false, which selects the real box.
TUserDialogs::TMessageAnswer &MessageAnswer()
{
    static TUserDialogs::TMessageAnswer answer;
    return answer;
}

TUserDialogs::TQuestionAnswer &QuestionAnswer()
{
    static TUserDialogs::TQuestionAnswer answer;
    return answer;
}

TUserDialogs::TBeepAnswer &BeepAnswer()
{
    static TUserDialogs::TBeepAnswer answer;
    return answer;
}

TUserDialogs::TTextAnswer &TextAnswer()
{
    static TUserDialogs::TTextAnswer answer;
    return answer;
}

TUserDialogs::TFileAnswer &FileAnswer()
{
    static TUserDialogs::TFileAnswer answer;
    return answer;
}

// Maps the TIcon values to Qt's icons; any other number, 0 included, gives a box with no icon.
QMessageBox::Icon BoxIcon(int AIcon)
{
    switch (AIcon) {
    case TUserDialogs::IconError:
        return QMessageBox::Critical;
    case TUserDialogs::IconWarning:
        return QMessageBox::Warning;
    case TUserDialogs::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The window a box belongs to, so that it shows centred over it: the dialog
// or window in front, else (the program not in front, or a box from a drop or
// another start) the main window showing.
QWidget *BoxOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QMainWindow *>(widget))
            return widget;
    // No visible main window either: the box is shown as a window of its own.
    return nullptr;
}

} // namespace

void TUserDialogs::ShowMessage(const QString &AText, const QString &ACaption, int AIcon)
{
    // The answer gets the same text, caption and raw icon number, and returns in place of the
    // modal box.
    if (MessageAnswer()) {
        MessageAnswer()(AText, ACaption, AIcon);
        return;
    }
    QMessageBox box(BoxIcon(AIcon), ACaption, AText, QMessageBox::Ok, BoxOwner());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TUserDialogs::ShowSelectableMessage(const QString &AText, const QString &ACaption, int AIcon)
{
    // The same answer as ShowMessage's, so an installed answer cannot tell the selectable box from
    // the plain one.
    if (MessageAnswer()) {
        MessageAnswer()(AText, ACaption, AIcon);
        return;
    }
    QMessageBox box(BoxIcon(AIcon), ACaption, AText, QMessageBox::Ok, BoxOwner());
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

void TUserDialogs::ShowStandardError(const QString &AText)
{
    // Goes through ShowMessage, so an installed message answer takes standard errors too.
    ShowMessage(AText, QCoreApplication::applicationName(), IconError);
}

bool TUserDialogs::AskYesNo(const QString &AText, const QString &ACaption)
{
    if (QuestionAnswer())
        return QuestionAnswer()(AText, ACaption);
    QMessageBox box(QMessageBox::Question, ACaption, AText, QMessageBox::Yes | QMessageBox::No,
                    BoxOwner());
    box.setTextFormat(Qt::PlainText); // file names are text, never markup
    return box.exec() == QMessageBox::Yes;
}

bool TUserDialogs::AskText(QWidget *AOwner, const QString &ACaption, const QString &ALabel, QString &AText)
{
    // The text answer gets only the label and the starting text, not the caption or owner, and
    // sets AText itself.
    if (TextAnswer())
        return TextAnswer()(ALabel, AText);
    bool accepted = false;
    const QString text = QInputDialog::getText(AOwner, ACaption, ALabel, QLineEdit::Normal, AText, &accepted);
    // On Cancel, AText keeps the text it came in with.
    if (accepted)
        AText = text;
    return accepted;
}

void TUserDialogs::MessageBeep()
{
    if (BeepAnswer())
        BeepAnswer()();
    else
        QApplication::beep();
}

bool TUserDialogs::OpenFileName(QWidget *AOwner, TFileRequest &ARequest)
{
    return ExecFileDialog(AOwner, false, ARequest);
}

bool TUserDialogs::SaveFileName(QWidget *AOwner, TFileRequest &ARequest)
{
    return ExecFileDialog(AOwner, true, ARequest);
}

bool TUserDialogs::ExecFileDialog(QWidget *AOwner, bool ASave, TFileRequest &ARequest)
{
    if (FileAnswer())
        return FileAnswer()(ASave, ARequest);

    QFileDialog dialog(AOwner);
    dialog.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt asks before overwriting by default, so the question is turned off unless the request
    // holds ofOverwritePrompt; ofHideReadOnly changes nothing here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ARequest.Options & ofOverwritePrompt));
    dialog.setSizeGripEnabled(ARequest.Options & ofEnableSizing);
    dialog.setNameFilters(NameFilters(ARequest.Filter));
    dialog.setDefaultSuffix(ARequest.DefaultExt);
    if (!ARequest.Folder.isEmpty())
        dialog.setDirectory(ARequest.Folder);
    // Set after the folder, so that a FileName carrying a folder of its own wins over Folder.
    if (!ARequest.FileName.isEmpty())
        dialog.selectFile(ARequest.FileName);
    // An accepted dialog with no file chosen counts as Cancel; on false, ARequest is left as it
    // came.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Both file modes choose a single file, so only the first entry is used.
    ARequest.FileName = dialog.selectedFiles().constFirst();
    return true;
}

void TUserDialogs::SetMessageAnswer(TMessageAnswer AAnswer)
{
    MessageAnswer() = std::move(AAnswer);
}

void TUserDialogs::SetQuestionAnswer(TQuestionAnswer AAnswer)
{
    QuestionAnswer() = std::move(AAnswer);
}

void TUserDialogs::SetBeepAnswer(TBeepAnswer AAnswer)
{
    BeepAnswer() = std::move(AAnswer);
}

void TUserDialogs::SetTextAnswer(TTextAnswer AAnswer)
{
    TextAnswer() = std::move(AAnswer);
}

void TUserDialogs::SetFileAnswer(TFileAnswer AAnswer)
{
    FileAnswer() = std::move(AAnswer);
}

QStringList TUserDialogs::NameFilters(const QString &AFilter)
{
    // Qt takes the patterns from the last parentheses of the text, separated by
    // blanks, so the text's own "(*.mp3;*.wav)" is replaced by the real list.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Texts and patterns go in pairs: a last text without patterns is dropped, and an empty filter
    // gives no filters at all. For "Sounds (*.mp3;*.wav)|*.mp3;*.wav", the text loses
    // "(*.mp3;*.wav)" and the patterns become "*.mp3 *.wav", giving "Sounds (*.mp3 *.wav)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        text.remove(trailingPatterns);
        // Empty parts are skipped, so "*.a;;*.b" or a trailing ";" adds no empty pattern.
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return filters;
}
