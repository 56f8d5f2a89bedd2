/*
 * Builds the main window and wires its controls to the download, the reconciliation and the
 * review, plan and progress windows. Two fixed-height panels of absolutely placed fields and
 * buttons sit above the log pane and the progress bar. An event filter keeps the right-hand
 * controls anchored as the window widens, opens the file chooser from the keyboard and turns the
 * log pane's report line into a link. Handlers run through RunGuarded, which turns any exception
 * into a ShowError message. Button states are recomputed each time the event dispatcher is about
 * to block, so they follow the fields and the download without a signal per field.
 */
#include "app/TMainForm.h"

#include "adif/CodePage.h"
#include "app/LogPaneFont.h"
#include "app/PaintPacer.h"
#include "app/PlanWindow.h"
#include "app/ProgressWindow.h"
#include "app/ReviewWindow.h"
#include "download/CreditDownload.h"
#include "download/DownloadSettings.h"
#include "lotw/PageLoader.h"
#include "reconcile/CreditReconciliation.h"
#include "settings/FileTest.h"
#include "settings/SecretStore.h"
#include "settings/SettingsLocation.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>

// Sits outside the anonymous namespace because Q_INIT_RESOURCE cannot be used inside a namespace;
// it registers the compiled icons so the ":/icons/..." paths resolve.
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

const char* const WindowCaption = "Download DXCC Credits from LotW ";
// Tooltip shared by the account panel and most of its controls. ApplyEnablingRules puts it back on
// the credit file field whenever that field holds no folder.
const char* const PanelHint = "Abort download";
constexpr int PaintIntervalMs = 50;
constexpr int DesignWidth = 670; // the window's width as laid out
constexpr int LogFontPixels = 12;

// Without a disabled file the icon has only the normal image, and Qt derives the greyed look
// itself; with one, that file is drawn while the button is disabled.
QIcon TwoStateIcon(const QString& normal, const QString& disabled = {})
{
    QIcon icon(normal);
    if (!disabled.isEmpty())
        icon.addFile(disabled, {}, QIcon::Disabled);
    return icon;
}

// A label at its place; where the desktop's font is wider than the room up to the next
// label, its font is made smaller until the caption fits.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                  int room = 0)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    if (room > 0) {
        QFont f = parent->font();
        // Shrinks one pixel at a time. Example: an 11 px "LotW Username" wider than its room of 84
        // drops to 10 px, then 9 px, until it fits; it stops at 8 px even if still too wide. With
        // room 0 the label keeps the font it inherits.
        while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(text) > room)
            f.setPixelSize(f.pixelSize() - 1);
        label->setFont(f);
    }
    // Labels are placed with move only, so their size comes from the text in its final font.
    label->adjustSize();
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& place)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    return edit;
}

QToolButton* MakeFolderButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Both folder buttons get this same geometry, one in each panel, just right of the path
    // fields. NoFocus keeps them out of the tab order; the keyboard reaches the chooser through F4
    // or Alt+Down in the field.
    button->setGeometry(415, 22, 24, 22);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QStringLiteral(":/icons/folder.xpm")));
    return button;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x,
                        const QIcon& icon)
{
    auto* button = new QPushButton(icon, caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Every button sits on the same row, 93 by 25; only x picks the column (462 or 562 here).
    button->setGeometry(x, 20, 93, 25);
    return button;
}

QFrame* MakePanel(QWidget* parent, const char* name, int height)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    // A fixed height lets the vertical layout give all extra height to the log pane.
    panel->setFixedHeight(height);
    return panel;
}

} // namespace

TMainForm::TMainForm(const QString& programPath,
                     std::function<void(const QString& message)> showError, QWidget* parent)
    : TMainForm(programPath, std::move(showError),
                std::make_unique<SecretStore>(SettingsFilePathFor(programPath)), parent)
{
}

TMainForm::TMainForm(const QString& programPath,
                     std::function<void(const QString& message)> showError,
                     std::unique_ptr<SecretStore> secrets, QWidget* parent)
    : QWidget(parent), ShowError(std::move(showError)), programPath(programPath),
      secrets(std::move(secrets))
{
    InitIconResources();
    // The default box has the window as its parent only once the window is visible, so errors
    // raised while settings load during construction show as a free-standing box.
    if (!ShowError)
        ShowError = [this](const QString& message) {
            QMessageBox::critical(isVisible() ? this : nullptr, QCoreApplication::applicationName(),
                                  message);
        };
    AskForFile = [this](PathField field, const QString& current) {
        return AskWithDialog(this, field, current);
    };
    BuildControls();
    // Painting the log pane and the bar for each page costs more than the page; twenty paints
    // a second look the same.
    paintPacer = new PaintPacer(*this, PaintIntervalMs);
    // Goes through SetPageLoader so the download is built on this loader. SettingsFilePath needs
    // programPath, which is already initialised at this point.
    SetPageLoader(std::make_unique<PageLoader>(PageTimeoutSetting(SettingsFilePath())));
    // The cast picks the privately inherited IJobReport base, so the reconciliation reports into
    // this window's Log, Progress, Begin and Pending.
    reconciliation = std::make_unique<CreditReconciliation>(static_cast<IJobReport&>(*this));
    // Connected only after the controls and the download exist; ApplyEnablingRules also checks for
    // them itself.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::ApplyEnablingRules);
    // Runs last, so the loaded settings land in controls that already exist; its errors reach the
    // ShowError set above.
    RunGuarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    // Guarded so a failure while saving settings cannot throw out of the destructor. The
    // dispatcher connection is then dropped, so ApplyEnablingRules is not called while members and
    // children are torn down.
    RunGuarded([this] { FormDestroy(); });
    disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
}

void TMainForm::BuildControls()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromLatin1(WindowCaption));
    QFont formFont = font();
    formFont.setPixelSize(11);
    setFont(formFont);
    // 670 equals DesignWidth, so the right-side controls start at their design places. The minimum
    // height of 218 less the panels (65 and 56) and the bar (17) leaves 80 px for the log pane.
    resize(670, 399);
    setMinimumSize(670, 218);

    accountPanel = MakePanel(this, "Panel1", 65);
    accountPanel->setFont(formFont);
    accountPanel->setToolTip(QString::fromLatin1(PanelHint));
    userLabel = MakeLabel(accountPanel, "Label1", QStringLiteral("LotW Username"), 9, 8, 84);
    userEdit = MakeEdit(accountPanel, "Edit1", {9, 22, 80, 21});
    dxccAccountLabel = MakeLabel(accountPanel, "Label5", QStringLiteral("DXCC account"), 95, 8, 76);
    dxccAccountEdit = new QSpinBox(accountPanel);
    dxccAccountEdit->setObjectName(QStringLiteral("SpinEdit1"));
    dxccAccountEdit->setGeometry(95, 22, 72, 21);
    // The range starts at 1, so 0 and negative accounts cannot be entered.
    dxccAccountEdit->setRange(1, std::numeric_limits<int>::max());
    dxccAccountEdit->setAccessibleName(QStringLiteral("DXCC account"));
    dxccAccountLabel->setBuddy(dxccAccountEdit);
    passwordLabel = MakeLabel(accountPanel, "Label2", QStringLiteral("LotW Password"), 173, 8, 86);
    passwordEdit = MakeEdit(accountPanel, "Edit2", {173, 22, 82, 21});
    passwordEdit->setEchoMode(QLineEdit::Password);
    creditFileLabel =
        MakeLabel(accountPanel, "Label3", QStringLiteral("Save Credits to ADIF File"), 261, 8);
    creditFileEdit = MakeEdit(accountPanel, "Edit3", {262, 22, 147, 21});
    creditFileButton = MakeFolderButton(accountPanel, "SpeedButton1");
    downloadButton = MakeButton(accountPanel, "BitBtn1", QStringLiteral("Download"), 462,
                                TwoStateIcon(QStringLiteral(":/icons/download.xpm")));
    downloadButton->setToolTip(QStringLiteral("Download DXCC Credits from the LoTW server"));
    // Right-click or the context-menu key on the button.
    downloadButton->setContextMenuPolicy(Qt::CustomContextMenu);
    // Parented to the Download button, unlike reconcileMenu below, which is parented to the window
    // because Verify and Write share it.
    downloadMenu = new QMenu(downloadButton);
    downloadMenu->setObjectName(QStringLiteral("DownloadMenu"));
    downloadEveryPageAction = downloadMenu->addAction(QStringLiteral("Download every page again"));
    downloadEveryPageAction->setObjectName(QStringLiteral("DownloadEveryPage"));
    abortButton = MakeButton(accountPanel, "BitBtn4", QStringLiteral("Abort"), 562,
                             TwoStateIcon(QStringLiteral(":/icons/abort.xpm"),
                                          QStringLiteral(":/icons/abort-disabled.xpm")));
    // The panel's hint shows for every control of the panel that has none of its own.
    for (QWidget* w : std::initializer_list<QWidget*>{
             userLabel, userEdit, dxccAccountLabel, dxccAccountEdit, passwordLabel, passwordEdit,
             creditFileLabel, creditFileEdit, creditFileButton, abortButton})
        w->setToolTip(QString::fromLatin1(PanelHint));

    logbookPanel = MakePanel(this, "Panel2", 56);
    logbookLabel = MakeLabel(logbookPanel, "Label4",
                             QStringLiteral("Write Credits to DX Keeper Logbook"), 9, 8);
    logbookEdit = MakeEdit(logbookPanel, "Edit4", {7, 22, 401, 21});
    logbookButton = MakeFolderButton(logbookPanel, "SpeedButton2");
    verifyButton = MakeButton(logbookPanel, "BitBtn2", QStringLiteral("Verify"), 462,
                              TwoStateIcon(QStringLiteral(":/icons/verify.xpm"),
                                           QStringLiteral(":/icons/verify-disabled.xpm")));
    verifyButton->setToolTip(QStringLiteral("Check DXCC credits against the DX Keeper database"));
    writeButton = MakeButton(logbookPanel, "BitBtn3", QStringLiteral("Write"), 562,
                             TwoStateIcon(QStringLiteral(":/icons/write.xpm")));
    writeButton->setToolTip(QStringLiteral("Write DXCC credits to the DX Keeper database"));
    // Right-click or the context-menu key on Verify or Write.
    reconcileMenu = new QMenu(this);
    reconcileMenu->setObjectName(QStringLiteral("ReconcileMenu"));
    reviewAction =
        reconcileMenu->addAction(QStringLiteral("Review the credits that need a look..."));
    reviewAction->setObjectName(QStringLiteral("ReviewCredits"));
    planAction = reconcileMenu->addAction(QStringLiteral("Plan what to submit..."));
    planAction->setObjectName(QStringLiteral("PlanSubmissions"));
    progressAction = reconcileMenu->addAction(QStringLiteral("DXCC progress..."));
    progressAction->setObjectName(QStringLiteral("DxccProgress"));
    // Each lambda captures its own button, so the menu opens at the point clicked on that button.
    for (QPushButton* button : {verifyButton, writeButton}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            button, &QWidget::customContextMenuRequested, this,
            [this, button](const QPoint& at) { reconcileMenu->popup(button->mapToGlobal(at)); });
    }
    // Each action's loader runs guarded, so a file that fails to load shows as an error instead of
    // escaping the slot.
    connect(reviewAction, &QAction::triggered, this,
            [this] { RunGuarded([this] { OpenReview(); }); });
    connect(planAction, &QAction::triggered, this, [this] { RunGuarded([this] { OpenPlan(); }); });
    connect(progressAction, &QAction::triggered, this,
            [this] { RunGuarded([this] { OpenProgress(); }); });

    logView = new QPlainTextEdit(this);
    logView->setObjectName(QStringLiteral("RichEdit1"));
    logView->setReadOnly(true);
    logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    logView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Fixed pitch whatever fonts are installed, so the columns of the log lines stay aligned.
    logView->setFont(FixedPitchFont(QStringLiteral("Courier New"), LogFontPixels));
    // Mouse events reach the scroll area's viewport, not the editor itself. Mouse tracking
    // delivers MouseMove with no button held, so the cursor can change over the link.
    logView->viewport()->installEventFilter(this);
    logView->viewport()->setMouseTracking(true);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setFixedHeight(17);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    // The design geometries are recorded before the panel filters are installed below, so the
    // first Resize already finds the full list. Path fields widen with the window; the buttons
    // move with its right edge.
    for (QWidget* w : std::initializer_list<QWidget*>{creditFileEdit, logbookEdit})
        rightSide.push_back({w, w->geometry(), true});
    for (QWidget* w : std::initializer_list<QWidget*>{creditFileButton, downloadButton, abortButton,
                                                      logbookButton, verifyButton, writeButton})
        rightSide.push_back({w, w->geometry(), false});
    accountPanel->installEventFilter(this);
    logbookPanel->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(accountPanel);
    layout->addWidget(logbookPanel);
    // Stretch 1: only the log pane takes extra height.
    layout->addWidget(logView, 1);
    layout->addWidget(progressBar);

    // The account field is the panel's own addition: it comes after the panel's buttons.
    setTabOrder(userEdit, passwordEdit);
    setTabOrder(passwordEdit, creditFileEdit);
    setTabOrder(creditFileEdit, downloadButton);
    setTabOrder(downloadButton, abortButton);
    setTabOrder(abortButton, dxccAccountEdit);
    setTabOrder(dxccAccountEdit, logbookEdit);
    setTabOrder(logbookEdit, verifyButton);
    setTabOrder(verifyButton, writeButton);
    setTabOrder(writeButton, logView);
    userLabel->setBuddy(userEdit);
    passwordLabel->setBuddy(passwordEdit);
    creditFileLabel->setBuddy(creditFileEdit);
    logbookLabel->setBuddy(logbookEdit);
    DescribeControls();

    connect(downloadButton, &QPushButton::clicked, this, [this] { RunDownload(); });
    connect(downloadButton, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { downloadMenu->popup(downloadButton->mapToGlobal(at)); });
    connect(downloadEveryPageAction, &QAction::triggered, this, [this] { RunDownload(true); });
    // Verify and Write run with logged set, so a failure is also written to the log pane, not only
    // shown.
    connect(verifyButton, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ReconcileLogbook(true); }, true); });
    connect(writeButton, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ReconcileLogbook(false); }, true); });
    connect(abortButton, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { AbortClick(); }); });
    connect(creditFileButton, &QToolButton::clicked, this,
            [this] { ChooseFile(PathField::CreditFile); });
    connect(logbookButton, &QToolButton::clicked, this,
            [this] { ChooseFile(PathField::Logbook); });
    // The filter sees F4 and Alt+Down before the field does and swallows them.
    creditFileEdit->installEventFilter(this); // F4 and Alt+Down
    logbookEdit->installEventFilter(this);
    // A changed account replaces a DxccAccount setting that could not be taken.
    connect(dxccAccountEdit, &QSpinBox::valueChanged, this, [this](int account) {
        invalidDxccAccount.clear();
        ShowAccountCreditFile(account);
    });
    // Typing in the spin box's own line edit clears it too, even when the value stays the same and
    // valueChanged does not fire.
    connect(dxccAccountEdit->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
            [this] { invalidDxccAccount.clear(); });
}

// Returns at once when the handler succeeds. A std::exception's text is read as UTF-8, and any
// other throw gets a fixed text. The message goes through ToAnsi because Log takes text in the
// program's code page.
void TMainForm::RunGuarded(const std::function<void()>& handler, bool logged)
{
    QString message;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error");
    }
    if (logged)
        Log(ToAnsi(message));
    ShowError(message);
}

void TMainForm::PlaceRightSide()
{
    // Example: a panel 800 wide gives extra = 130, so logbookEdit grows from 401 to 531 wide and
    // Verify moves from x 462 to 592. At 670 or less, extra is 0 and every control keeps its
    // design place.
    const int extra = std::max(0, accountPanel->width() - DesignWidth);
    for (const RightSide& side : rightSide) {
        if (side.grows)
            side.control->setGeometry(side.place.adjusted(0, 0, extra, 0));
        else
            side.control->move(side.place.topLeft() + QPoint(extra, 0));
    }
}

void TMainForm::SetPageLoader(std::unique_ptr<IPageLoader> loader)
{
    // The download holds a reference to the loader, so it is destroyed before the old loader is
    // replaced; otherwise it would briefly refer to a freed loader.
    download.reset();
    pageLoader = std::move(loader);
    download = std::make_unique<CreditDownload>(*pageLoader, static_cast<IJobReport&>(*this));
}

bool TMainForm::Busy() const
{
    // False until a download object exists.
    return download && download->Busy();
}

void TMainForm::FormCreate()
{
    LoadSettings();
    LoadLogbookDefaults();
}

void TMainForm::FormShow()
{
    userEdit->setFocus();
}

void TMainForm::FormDestroy()
{
    SaveSettings();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events from the window system, such as a restore from the taskbar, neither place the
    // window nor move the focus.
    if (event->spontaneous())
        return;
    // Only a top-level window places itself, and only at its first non-spontaneous showing.
    if (!placed && !parentWidget()) {
        placed = true;
        PlaceWindow();
    }
    FormShow();
}

void TMainForm::PlaceWindow()
{
    // The saved size is restored, but never below the minimum. The saved top-left with the frame's
    // size must lie wholly inside one screen's available area; a place on a screen no longer
    // attached fails this and falls back to centring.
    if (savedPlace) {
        resize(savedPlace->size().expandedTo(minimumSize()));
        const QRect wanted(savedPlace->topLeft(), frameGeometry().size());
        for (const QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().contains(wanted)) {
                move(wanted.topLeft());
                return;
            }
    }
    if (const QScreen* s = screen()) {
        // Not larger than the screen, as far as the minimum size allows.
        if (savedPlace)
            resize(size().boundedTo(s->availableGeometry().size()).expandedTo(minimumSize()));
        // Moves the frame's centre onto the available area's centre; adding pos() turns the
        // frame's offset into the widget position that move expects.
        move(s->availableGeometry().center() - frameGeometry().center() + pos());
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] { AbortClick(); }); // a close also stops a download
    // AbortClick only asks the download to stop, so a running one may not have returned yet;
    // closeRequested lets the close happen once it has.
    if (downloadRunning) {
        // The window stays until the stopped download has returned, then closes.
        closeRequested = true;
        event->ignore();
        return;
    }
    event->accept();
}

void TMainForm::AbortClick()
{
    download->RequestAbort();
    Log("Aborting operation...");
}

void TMainForm::ApplyEnablingRules()
{
    // Returns until the controls and the download exist.
    if (!downloadButton || !download)
        return;
    SetEnabled(abortButton, Busy());
    // After Abort, Busy is already false while downloadRunning stays true, so Download, Verify and
    // Write stay disabled until the download has returned.
    const bool free = !Busy() && !downloadRunning;
    SetEnabled(downloadButton,
               !userEdit->text().isEmpty() && !passwordEdit->text().isEmpty() && free);
    downloadEveryPageAction->setEnabled(downloadButton->isEnabled());
    // Called whenever the event loop is about to wait: the files are looked at only when they
    // can make a difference.
    const bool filesReady =
        free && FileExists(creditFileEdit->text()) && FileExists(logbookEdit->text());
    SetEnabled(verifyButton, filesReady);
    SetEnabled(writeButton, filesReady);
    // A folder in a path field is why Verify and Write stay disabled: the field's tooltip says
    // so, in place of the hint it has otherwise.
    const QString creditFolder =
        FolderNotFile(creditFileEdit->text(), QStringLiteral("credit file"));
    // An empty FolderNotFile result means no folder problem. The credit field then falls back to
    // the panel hint, while the logbook field's tooltip is simply cleared.
    creditFileEdit->setToolTip(creditFolder.isEmpty() ? QString::fromLatin1(PanelHint)
                                                      : creditFolder);
    logbookEdit->setToolTip(FolderNotFile(logbookEdit->text(), QStringLiteral("logbook file")));
}

void TMainForm::Log(const QByteArray& text)
{
    // The line naming the report of the credits that need a look opens the review.
    static const QRegularExpression reportLine(
        QStringLiteral("^Details of .+ that needs? a look: "));
    QString line = FromAnsi(text);
    line.replace(u'\r', u'\n');
    const bool link = reportLine.match(line).hasMatch();
    // The cursor path also runs for the line after a link, giving it an empty character format so
    // it does not carry on the anchor format.
    if (link || lastLineIsLink) {
        // A line of its own format: one appended plainly would take the link's.
        QTextCharFormat format;
        if (link) {
            format.setAnchor(true);
            format.setAnchorHref(QStringLiteral("review"));
            format.setForeground(logView->palette().link());
            format.setFontUnderline(true);
        }
        QTextCursor cursor(logView->document());
        cursor.movePosition(QTextCursor::End);
        // No block is opened in an empty pane, so the first line does not follow a blank line.
        if (!logView->document()->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(line, format);
        // Scrolls to the end by hand, as appendPlainText does in the other branch.
        logView->verticalScrollBar()->setValue(logView->verticalScrollBar()->maximum());
    } else {
        logView->appendPlainText(line);
    }
    // Only the line right after a link goes through the cursor path; later lines use
    // appendPlainText again.
    lastLineIsLink = link;
    // A job may not return to the event loop for a while; while it runs, the paint pacer
    // holds this back to one paint per interval.
    logView->viewport()->repaint();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Both panels share the layout's width, and PlaceRightSide measures only the account panel.
    // The event is not consumed, so the panel still handles its resize.
    if ((watched == accountPanel || watched == logbookPanel) && event->type() == QEvent::Resize)
        PlaceRightSide();
    if ((watched == creditFileEdit || watched == logbookEdit) && event->type() == QEvent::KeyPress &&
        OpensFileChooser(*static_cast<QKeyEvent*>(event))) {
        // Returning true keeps the key from reaching the field.
        ChooseFile(watched == creditFileEdit ? PathField::CreditFile : PathField::Logbook);
        return true;
    }
    if (watched == logView->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The hand cursor shows only over text that carries an anchor, the report line's link.
            logView->viewport()->setCursor(logView->anchorAt(move->position().toPoint()).isEmpty()
                                               ? Qt::IBeamCursor
                                               : Qt::PointingHandCursor);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* click = static_cast<QMouseEvent*>(event);
            // Only a left-button release with no selection opens the review, so dragging across
            // the link to select text does not open it. The release is swallowed.
            if (click->button() == Qt::LeftButton && !logView->textCursor().hasSelection() &&
                !logView->anchorAt(click->position().toPoint()).isEmpty()) {
                RunGuarded([this] { OpenReview(); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::OpenReview()
{
    // Made once and parented to the main window, but reloaded on every opening so it reflects the
    // files now in the fields; raise and activate bring an already open window to the front.
    if (!reviewWindow)
        reviewWindow = new ReviewWindow(this);
    reviewWindow->Load(creditFileEdit->text(), logbookEdit->text(), userEdit->text());
    reviewWindow->show();
    reviewWindow->raise();
    reviewWindow->activateWindow();
}

void TMainForm::OpenPlan()
{
    // Same pattern as the review: made on first use, reloaded and brought forward each time.
    if (!planWindow)
        planWindow = new PlanWindow(this);
    planWindow->Load(creditFileEdit->text(), logbookEdit->text());
    planWindow->show();
    planWindow->raise();
    planWindow->activateWindow();
}

void TMainForm::OpenProgress()
{
    if (!progressWindow) {
        progressWindow = new ProgressWindow(this);
        // The callbacks are set only when the window is made and run guarded, like the menu
        // actions that open the same windows.
        progressWindow->OpenReview = [this] { RunGuarded([this] { OpenReview(); }); };
        progressWindow->OpenPlan = [this] { RunGuarded([this] { OpenPlan(); }); };
    }
    progressWindow->Load(creditFileEdit->text(), logbookEdit->text());
    progressWindow->show();
    progressWindow->raise();
    progressWindow->activateWindow();
}

QStringList TMainForm::LogLines() const
{
    QStringList lines;
    // One entry per text block: a logged text with two "\r" gives three entries.
    for (QTextBlock block = logView->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}
