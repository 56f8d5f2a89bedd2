#include "app/TMainForm.h"

#include "adif/CodePage.h"
#include "adif/CreditLinkList.h"
#include "adif/QsoDetailList.h"
#include "logbook/ILogbook.h"
#include "lotw/IPageLoader.h"
#include "settings/FileTest.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

const char* const WindowCaption = "Download DXCC Credits from LotW ";
const char* const PanelHint = "Abort download";
constexpr int LogPaintIntervalMs = 50;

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
        while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(text) > room)
            f.setPixelSize(f.pixelSize() - 1);
        label->setFont(f);
    }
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
    button->setGeometry(x, 20, 93, 25);
    return button;
}

QFrame* MakePanel(QWidget* parent, const char* name, int height)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setFixedHeight(height);
    return panel;
}

} // namespace

TMainForm::TMainForm(const QString& programPath,
                     std::function<void(const QString& message)> showError, QWidget* parent)
    : QWidget(parent), ShowError(std::move(showError)), programPath(programPath)
{
    InitIconResources();
    if (!ShowError)
        ShowError = [this](const QString& message) {
            QMessageBox::critical(isVisible() ? this : nullptr,
                                  QCoreApplication::applicationName(), message);
        };
    BuildControls();
    CreateIe();
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::ApplicationEvents1Idle);
    RunGuarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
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
    resize(670, 399);
    setMinimumSize(670, 218);

    Panel1 = MakePanel(this, "Panel1", 65);
    Panel1->setFont(formFont);
    Panel1->setToolTip(QString::fromLatin1(PanelHint));
    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("LotW Username"), 9, 8, 84);
    Edit1 = MakeEdit(Panel1, "Edit1", {9, 22, 80, 21});
    Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("LotW Password"), 95, 8, 86);
    Edit2 = MakeEdit(Panel1, "Edit2", {95, 22, 82, 21});
    Edit2->setEchoMode(QLineEdit::Password);
    Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("Save Credits to ADIF File"), 183, 8);
    Edit3 = MakeEdit(Panel1, "Edit3", {184, 22, 225, 21});
    SpeedButton1 = MakeFolderButton(Panel1, "SpeedButton1");
    BitBtn1 = MakeButton(Panel1, "BitBtn1", QStringLiteral("Download"), 462,
                         TwoStateIcon(QStringLiteral(":/icons/download.xpm")));
    BitBtn1->setToolTip(QStringLiteral("Download DXCC Credits from the LoTW server"));
    BitBtn4 = MakeButton(Panel1, "BitBtn4", QStringLiteral("Abort"), 562,
                         TwoStateIcon(QStringLiteral(":/icons/abort.xpm"),
                                      QStringLiteral(":/icons/abort-disabled.xpm")));
    // The panel's hint shows for every control of the panel that has none of its own.
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Edit1, Label2, Edit2, Label3, Edit3,
                                                      SpeedButton1, BitBtn4})
        w->setToolTip(QString::fromLatin1(PanelHint));

    Panel2 = MakePanel(this, "Panel2", 56);
    Label4 = MakeLabel(Panel2, "Label4", QStringLiteral("Write Credits to DX Keeper Logbook"), 9, 8);
    Edit4 = MakeEdit(Panel2, "Edit4", {7, 22, 401, 21});
    SpeedButton2 = MakeFolderButton(Panel2, "SpeedButton2");
    BitBtn2 = MakeButton(Panel2, "BitBtn2", QStringLiteral("Verify"), 462,
                         TwoStateIcon(QStringLiteral(":/icons/verify.xpm"),
                                      QStringLiteral(":/icons/verify-disabled.xpm")));
    BitBtn2->setToolTip(QStringLiteral("Check DXCC credits against the DX Keeper database"));
    BitBtn3 = MakeButton(Panel2, "BitBtn3", QStringLiteral("Write"), 562,
                         TwoStateIcon(QStringLiteral(":/icons/write.xpm")));
    BitBtn3->setToolTip(QStringLiteral("Write DXCC credits to the DX Keeper database"));

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The desktop's own fixed-width font, whatever fonts are installed, so the columns of the
    // log lines stay aligned.
    QFont logFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    logFont.setPixelSize(12);
    RichEdit1->setFont(logFont);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(ProgressBar1);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn4);
    setTabOrder(BitBtn4, Edit4);
    setTabOrder(Edit4, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, RichEdit1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn4Click(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ChooseAdifFile(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { ChooseLogbookFile(); });
}

void TMainForm::RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unexpected error"));
    }
}

void TMainForm::FormCreate()
{
    CreditLinks = std::make_unique<CreditLinkList>();
    QsoDetails = std::make_unique<QsoDetailList>();
    AdifLines = std::make_unique<QByteArrayList>();
    LoadSettings();
    LoadLogbookDefaults();
}

void TMainForm::FormShow()
{
    Edit1->setFocus();
}

void TMainForm::FormDestroy()
{
    // The lists go with the window whatever becomes of the save.
    struct ListsRelease
    {
        TMainForm* form;
        ~ListsRelease()
        {
            form->CreditLinks.reset();
            form->QsoDetails.reset();
            form->AdifLines.reset();
        }
    } release{this};
    SaveSettings();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!centred && !parentWidget()) {
        centred = true;
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - frameGeometry().center() + pos());
    }
    FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] { FormCloseQuery(); });
    if (downloadRunning) {
        // The window stays until the stopped download has returned, then closes.
        closeRequested = true;
        event->ignore();
        return;
    }
    event->accept();
}

void TMainForm::FormCloseQuery()
{
    Busy = false;
    Log("Aborting operation...");
}

void TMainForm::BitBtn1Click()
{
    RunDownload([this] { DownloadCredits(); });
}

void TMainForm::RunDownload(const std::function<void()>& operation)
{
    downloadRunning = true;
    RunGuarded(operation);
    downloadRunning = false;
    ApplicationEvents1Idle();
    if (closeRequested) {
        closeRequested = false;
        close();
    }
}

void TMainForm::BitBtn2Click()
{
    ReconcileLogbook(true);
}

void TMainForm::BitBtn3Click()
{
    ReconcileLogbook(false);
}

void TMainForm::BitBtn4Click()
{
    Busy = false;
    Log("Aborting operation...");
}

void TMainForm::ApplicationEvents1Idle()
{
    if (!BitBtn1)
        return;
    BitBtn4->setEnabled(Busy);
    const bool free = !Busy && !downloadRunning;
    BitBtn1->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty() && free);
    const bool filesReady = FileExists(Edit3->text()) && FileExists(Edit4->text()) && free;
    BitBtn2->setEnabled(filesReady);
    BitBtn3->setEnabled(filesReady);
}

void TMainForm::ProcessPending()
{
    QCoreApplication::processEvents();
    ApplicationEvents1Idle();
}

void TMainForm::Log(const QByteArray& text)
{
    QString line = FromAnsi(text);
    line.replace(u'\r', u'\n');
    RichEdit1->appendPlainText(line);
    PaintLogIfDue(false);
}

void TMainForm::PaintLogIfDue(bool force)
{
    // Painting each line costs more than the work between lines; twenty paints a second
    // look the same. The event loop paints the rest when the operation returns.
    if (!force && lastLogPaint.isValid() && lastLogPaint.elapsed() < LogPaintIntervalMs)
        return;
    RichEdit1->viewport()->repaint();
    lastLogPaint.restart();
}

QStringList TMainForm::LogLines() const
{
    QStringList lines;
    for (QTextBlock block = RichEdit1->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void TMainForm::ChooseAdifFile()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Credits to ADIF File"), Edit3->text(),
        QStringLiteral("ADIF files (*.adi);;All files (*)"), nullptr,
        QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        Edit3->setText(QDir::toNativeSeparators(path));
}

void TMainForm::ChooseLogbookFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Write Credits to DX Keeper Logbook"), Edit4->text(),
        QStringLiteral("Logbooks (*.mdb);;All files (*)"));
    if (!path.isEmpty())
        Edit4->setText(QDir::toNativeSeparators(path));
}
