/*
 * Builds the Process All dialog in code: a folder field with a Browse button, a format choice and
 * a job count, with Start and Cancel buttons. After exec returns Accepted, the caller reads
 * Folder, Format and Jobs; the dialog checks nothing about the folder itself.
 */
#include "gui/ProcessAllDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Upper bound of the job spin box.
constexpr int MostJobs = 16;

} // namespace

TProcessAllDialog::TProcessAllDialog(QWidget *AParent, const QString &AFolder, int AJobs)
    : QDialog(AParent)
    , FFolder(new QLineEdit(AFolder, this))
    , FFormat(new QComboBox(this))
    , FJobs(new QSpinBox(this))
{
    setObjectName(QStringLiteral("ProcessAllDialog"));
    setWindowTitle(QStringLiteral("Process All Files"));
    FFolder->setObjectName(QStringLiteral("FolderEdit"));
    FFormat->setObjectName(QStringLiteral("FormatBox"));
    // The extension behind each entry, whatever the entry reads.
    FFormat->addItem(QStringLiteral("WAV"), QStringLiteral("wav"));
    FFormat->addItem(QStringLiteral("MP3"), QStringLiteral("mp3"));
    FJobs->setObjectName(QStringLiteral("JobsBox"));
    FJobs->setRange(1, MostJobs);
    // The range is set first, so a passed 0 shows as 1 and a passed 40 shows as 16.
    FJobs->setValue(AJobs);

    auto *browse = new QPushButton(QStringLiteral("Browse..."), this);
    // Not an auto-default, so Enter in the folder field presses Start rather than Browse.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &TProcessAllDialog::BrowseClick);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(FFolder, 1);
    folderRow->addWidget(browse);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Start"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    // A row holding a layout gets no buddy by itself: the label names the folder field.
    auto *folderLabel = new QLabel(QStringLiteral("Save results in folder:"), this);
    folderLabel->setBuddy(FFolder);
    form->addRow(folderLabel, folderRow);
    form->addRow(QStringLiteral("Format:"), FFormat);
    form->addRow(QStringLiteral("Files processed at once:"), FJobs);
    form->addRow(buttons);
    FFolder->setFocus();
    FFolder->selectAll();
}

QString TProcessAllDialog::Folder() const
{
    // Trimmed, so stray spaces around a pasted path do not turn it into a different folder.
    return FFolder->text().trimmed();
}

QString TProcessAllDialog::Format() const
{
    // Returns the item's data rather than its caption, so "wav" or "mp3".
    return FFormat->currentData().toString();
}

int TProcessAllDialog::Jobs() const
{
    return FJobs->value();
}

void TProcessAllDialog::BrowseClick()
{
    // Browsing starts from the typed folder; a cancelled browse returns empty and leaves the field
    // as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), Folder());
    if (!folder.isEmpty())
        FFolder->setText(folder);
}
