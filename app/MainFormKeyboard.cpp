// The window for the keyboard and a screen reader: the path fields' file choosers, where the
// focus goes when its control is disabled, and what each control is called and does.
#include "app/TMainForm.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Caps the walk along the focus chain, so a chain that does not lead back to the control still
// ends.
constexpr int MaxFocusSteps = 100; // more than the window has controls

} // namespace

// True for F4 alone or Alt+Down; the keypad flag is masked out so the number pad's arrow counts
// too.
bool TMainForm::OpensFileChooser(const QKeyEvent& key)
{
    // As a combo box opens its list.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // The modifiers must match exactly, so Shift+F4 or Ctrl+Alt+Down opens no chooser.
    return (key.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

void TMainForm::DescribeControls()
{
    const QString chooserKeys = QStringLiteral(" F4 or Alt+Down opens a file chooser.");
    // Each entry is named either by its label's text or, with no label, by the name given; every
    // entry has one of the two.
    const struct
    {
        QWidget* control;
        QLabel* label; // whose text names the control; none: the name given
        QString name;
        QString description;
    } described[] = {
        {userEdit, userLabel, {}, QStringLiteral("Your LoTW user name.")},
        {passwordEdit, passwordLabel, {}, QStringLiteral("Your LoTW password.")},
        {creditFileEdit, creditFileLabel, {},
         QStringLiteral("The ADIF file that Download writes the credits to, and that Verify and "
                        "Write read.") +
             chooserKeys},
        {dxccAccountEdit, dxccAccountLabel, {},
         QStringLiteral("Which of your DXCC accounts on LoTW to download, 1 for the first; each "
                        "keeps a credit file of its own.")},
        {logbookEdit, logbookLabel, {},
         QStringLiteral("Your DXKeeper logbook, the .mdb file that Verify checks the credits "
                        "against and Write marks them in.") +
             chooserKeys},
        {creditFileButton, nullptr, QStringLiteral("Choose the ADIF file"),
         QStringLiteral("Opens a file chooser for the ADIF file; F4 in the field does the same.")},
        {logbookButton, nullptr, QStringLiteral("Choose the logbook"),
         QStringLiteral("Opens a file chooser for the logbook; F4 in the field does the same.")},
        {downloadButton, nullptr, downloadButton->text(),
         QStringLiteral("Downloads your DXCC credits from LoTW into the ADIF file. Its menu "
                        "(the context-menu key) downloads every page again.")},
        {abortButton, nullptr, abortButton->text(),
         QStringLiteral("Stops the running download; the credits read so far are saved.")},
        {verifyButton, nullptr, verifyButton->text(),
         QStringLiteral("Checks the credits of the ADIF file against the logbook without "
                        "changing it. Its menu (the context-menu key) opens the review and the "
                        "plan.")},
        {writeButton, nullptr, writeButton->text(),
         QStringLiteral("Checks the credits against the logbook and marks every matched QSO as "
                        "confirmed. Its menu (the context-menu key) opens the review and the "
                        "plan.")},
        {logView, nullptr, QStringLiteral("Log"),
         QStringLiteral("What the last Download, Verify or Write did, line by line.")},
        {progressBar, nullptr, QStringLiteral("Progress"),
         QStringLiteral("How many of the detail pages of the download are read.")},
    };
    for (const auto& d : described) {
        // The label's text is read once here; a later change of that text does not rename the
        // control.
        d.control->setAccessibleName(d.label ? d.label->text() : d.name);
        d.control->setAccessibleDescription(d.description);
        // The label says what its field is; its description is not the panel's hint either.
        if (d.label)
            d.label->setAccessibleDescription(d.description);
    }
}

void TMainForm::SetEnabled(QWidget* control, bool enabled)
{
    // The focus is moved only when the focused control is about to go from enabled to disabled; in
    // every other case the control is just enabled or disabled.
    if (!enabled && control->isEnabled() && focusWidget() == control) {
        // On to the next control that Tab would reach, but as a plain move of the focus.
        QWidget* next = control->nextInFocusChain();
        // Walks the chain for at most 100 steps, stopping at the first enabled, visible widget of
        // this window that Tab can reach.
        for (int steps = 0; next != control && steps < MaxFocusSteps; ++steps) {
            if (next->isEnabled() && next->isVisibleTo(this) &&
                (next->focusPolicy() & Qt::TabFocus) && next->window() == this)
                break;
            next = next->nextInFocusChain();
        }
        // When the walk came back round to the control, the focus is not moved.
        if (next != control)
            next->setFocus(Qt::OtherFocusReason);
    }
    // Done last, since the test above needs the control still enabled and focused.
    control->setEnabled(enabled);
}

void TMainForm::ChooseFile(PathField field)
{
    // Any field other than the credit file means the logbook field.
    QLineEdit* edit = field == PathField::CreditFile ? creditFileEdit : logbookEdit;
    const QString path = AskForFile(field, edit->text());
    // A cancelled chooser gives an empty path, which leaves the field unchanged.
    if (!path.isEmpty())
        edit->setText(QDir::toNativeSeparators(path));
    // The focus returns to the field whether or not a file was chosen.
    edit->setFocus(Qt::OtherFocusReason);
}

QString TMainForm::AskWithDialog(QWidget* parent, PathField field, const QString& current)
{
    // The credit file is asked for as a file to save, since the download writes it;
    // DontConfirmOverwrite skips the question about an existing file.
    if (field == PathField::CreditFile)
        return QFileDialog::getSaveFileName(
            parent, QStringLiteral("Save Credits to ADIF File"), current,
            QStringLiteral("ADIF files (*.adi);;All files (*)"), nullptr,
            QFileDialog::DontConfirmOverwrite);
    // The logbook has to exist already, so an open dialog is used.
    return QFileDialog::getOpenFileName(parent,
                                        QStringLiteral("Write Credits to DX Keeper Logbook"),
                                        current, QStringLiteral("Logbooks (*.mdb);;All files (*)"));
}
