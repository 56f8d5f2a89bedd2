/*
 * Builds the review window for credits that need a look and drives it from a CreditReview. Load
 * builds the review and passes its ownership to CreditTableModel; the credit table shows it
 * through CreditFilterModel, and the finding box, the new-only box and the marked-only box narrow
 * that filter. Whichever credit is current feeds CandidateTableModel through ShowCandidates, and
 * UpdateButtons then enables the buttons and sets their texts from the credit's link and mark
 * state. Marking, unlinking and unmarking go through the credit model; errors they throw become
 * status messages through Tell.
 */
#include "app/ReviewWindow.h"

#include "app/TableWindowParts.h"

#include "review/CandidateTableModel.h"
#include "review/CreditFilterModel.h"
#include "review/CreditReview.h"
#include "review/CreditTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

using TableWindowParts::MakeButton;
using TableWindowParts::MakeTable;
using TableWindowParts::MakeText;

// First entry of the finding box; index 0 and -1 both clear the finding filter, so this text is
// never passed to it.
const QString AllFindings = QStringLiteral("All findings");
} // namespace

ReviewWindow::ReviewWindow(QWidget* parent)
    : QDialog(parent), OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    BuildControls();
}

ReviewWindow::~ReviewWindow() = default;

void ReviewWindow::BuildControls()
{
    setObjectName(QStringLiteral("ReviewWindow"));
    setWindowTitle(QStringLiteral("Credits that need a look"));
    setModal(false);
    resize(820, 520);

    summary = MakeText(this, "ReviewSummary");

    auto* filterLabel = new QLabel(QStringLiteral("&Finding:"), this);
    findingFilter = new QComboBox(this);
    findingFilter->setObjectName(QStringLiteral("FindingFilter"));
    findingFilter->setAccessibleName(QStringLiteral("Show the credits of this finding"));
    filterLabel->setBuddy(findingFilter);
    newFilter = new QCheckBox(QStringLiteral("New since the last download"), this);
    newFilter->setObjectName(QStringLiteral("NewFilter"));
    newFilter->setAccessibleName(newFilter->text());
    markedFilter = new QCheckBox(QStringLiteral("Marked but not credited"), this);
    markedFilter->setObjectName(QStringLiteral("MarkedFilter"));
    markedFilter->setAccessibleName(markedFilter->text());

    credits = new CreditTableModel(this);
    filter = new CreditFilterModel(*credits, this);
    creditView = MakeTable(this, "CreditTable", QStringLiteral("Credits that need a look"));
    creditView->setModel(filter);
    creditView->setSortingEnabled(true);
    creditView->sortByColumn(CreditTableModel::Line, Qt::AscendingOrder);

    candidatesLabel = new QLabel(QStringLiteral("&Nearest QSOs of the logbook:"), this);
    candidates = new CandidateTableModel(this);
    candidateView =
        MakeTable(this, "CandidateTable", QStringLiteral("Nearest QSOs of the logbook"));
    candidateView->setModel(candidates);
    // Lets eventFilter turn Return and Enter in the candidate table into marking the current QSO.
    candidateView->installEventFilter(this);
    candidatesLabel->setBuddy(candidateView);

    status = MakeText(this, "ReviewStatus");

    markButton = MakeButton(this, "MarkButton", QStringLiteral("&Mark this QSO"));
    unlinkButton = MakeButton(this, "UnlinkButton", QStringLiteral("&Remove the link"));
    unmarkButton = MakeButton(this, "UnmarkButton", QStringLiteral("&Unmark"));
    openButton = MakeButton(this, "OpenReportButton", QStringLiteral("&Open in a spreadsheet"));
    closeButton = MakeButton(this, "CloseButton", QStringLiteral("Close"));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(findingFilter, 1);
    filterRow->addWidget(newFilter);
    filterRow->addWidget(markedFilter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(markButton);
    buttons->addWidget(unlinkButton);
    buttons->addWidget(unmarkButton);
    buttons->addStretch(1);
    buttons->addWidget(openButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addLayout(filterRow);
    layout->addWidget(creditView, 3);
    layout->addWidget(candidatesLabel);
    layout->addWidget(candidateView, 2);
    layout->addWidget(status);
    layout->addLayout(buttons);

    setTabOrder(findingFilter, newFilter);
    setTabOrder(newFilter, markedFilter);
    setTabOrder(markedFilter, creditView);
    setTabOrder(creditView, candidateView);
    setTabOrder(candidateView, markButton);
    setTabOrder(markButton, unlinkButton);
    setTabOrder(unlinkButton, unmarkButton);
    setTabOrder(unmarkButton, openButton);
    setTabOrder(openButton, closeButton);

    // Each filter change selects the first remaining credit and then calls ShowCandidates itself,
    // so the candidates and buttons follow the filter even when no row is left to select.
    connect(findingFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        filter->SetFindingKind(index <= 0 ? QString() : findingFilter->itemText(index));
        if (filter->rowCount() > 0)
            creditView->selectRow(0);
        ShowCandidates();
    });
    connect(newFilter, &QCheckBox::toggled, this, [this](bool only) {
        filter->SetNewOnly(only);
        if (filter->rowCount() > 0)
            creditView->selectRow(0);
        ShowCandidates();
    });
    connect(markedFilter, &QCheckBox::toggled, this, [this](bool only) {
        filter->SetMarkedOnly(only);
        if (filter->rowCount() > 0)
            creditView->selectRow(0);
        ShowCandidates();
    });
    // Taken after setModel: the selection model belongs to the model that was set, so a later
    // setModel would leave these connections on a selection model that is no longer used.
    connect(creditView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCandidates(); });
    connect(candidateView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateButtons(); });
    // Double-click and the Mark button share MarkSelected, which checks the same conditions that
    // enable the button.
    connect(candidateView, &QAbstractItemView::doubleClicked, this, [this] { MarkSelected(); });
    connect(markButton, &QPushButton::clicked, this, [this] { MarkSelected(); });
    connect(unlinkButton, &QPushButton::clicked, this, [this] { RemoveLink(); });
    connect(unmarkButton, &QPushButton::clicked, this, [this] { ToggleUnmark(); });
    connect(openButton, &QPushButton::clicked, this, [this] { OpenReport(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void ReviewWindow::Load(const QString& creditFile, const QString& logbook,
                        const QString& accountCall)
{
    status->clear();
    // Stays empty when the constructor throws; reset() in the handler covers an exception thrown
    // after the review was made.
    std::unique_ptr<CreditReview> review;
    QString text;
    try {
        review = std::make_unique<CreditReview>(creditFile, logbook, accountCall);
        if (!review->HasReport())
            text = QStringLiteral("Every credit matched: there is no report of credits that "
                                  "need a look beside the credit file.");
        else {
            // Credits with a marked QSO are counted apart from the rest; example: 5 credits, 2 of
            // them marked, read "3 credits and 2 marked QSOs need a look, from the report …".
            const auto marked = std::count_if(
                review->Credits().begin(), review->Credits().end(),
                [](const ReviewCredit& credit) { return credit.MarkedQso != 0; });
            const auto creditRows = qsizetype(review->Credits().size()) - marked;
            const QString credits = creditRows == 1
                                        ? QStringLiteral("1 credit")
                                        : QStringLiteral("%1 credits").arg(creditRows);
            const QString path = QDir::toNativeSeparators(review->ReportPath());
            if (marked == 0)
                text = (creditRows == 1 ? QStringLiteral("%1 needs a look, from the report %2.")
                                        : QStringLiteral("%1 need a look, from the report %2."))
                           .arg(credits, path);
            else
                text = QStringLiteral("%1 and %2 need a look, from the report %3.")
                           .arg(credits,
                                marked == 1 ? QStringLiteral("1 marked QSO")
                                            : QStringLiteral("%1 marked QSOs").arg(marked),
                                path);
        }
        if (!review->Note().isEmpty())
            text += u' ' + review->Note();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
        review.reset();
    }
    summary->setText(text);
    summary->setAccessibleName(text);
    // Both flags are read before std::move, since review is empty afterwards and the review can
    // then be reached only through credits->Review().
    const bool hasReport = review && review->HasReport();
    const bool knowsNew = review && review->HasPreviousDownload();
    credits->SetReview(std::move(review));
    {
        // Blocked so that unchecking the box does not run its slot, which would select rows and
        // show candidates before the finding list is rebuilt.
        const QSignalBlocker quietNew(newFilter);
        newFilter->setEnabled(knowsNew);
        if (!knowsNew)
            newFilter->setChecked(false);
        newFilter->setToolTip(knowsNew ? QString()
                                       : QStringLiteral("No download has replaced an older "
                                                        "credit file of this name yet."));
        // Applies the box's state directly: a box that is still checked keeps the new-only filter
        // for a review that knows the previous download.
        filter->SetNewOnly(newFilter->isChecked());
    }
    // Blocks currentIndexChanged up to the end of Load while the box is refilled; the finding is
    // cleared by the direct call below.
    const QSignalBlocker quiet(findingFilter);
    findingFilter->clear();
    findingFilter->addItem(AllFindings);
    findingFilter->addItems(filter->FindingKinds());
    filter->SetFindingKind(QString());
    openButton->setEnabled(hasReport);
    creditView->resizeColumnsToContents();
    // Opens at the first column, however far the last report was scrolled: selectRow() keeps
    // the first column in view.
    creditView->horizontalScrollBar()->setValue(0);
    if (filter->rowCount() > 0) {
        creditView->selectRow(0);
        // Scrolls the line column into view explicitly after the horizontal scroll bar was reset.
        creditView->scrollTo(filter->index(0, CreditTableModel::Line));
    }
    ShowCandidates();
    creditView->setFocus();
}

// Returns the source row of the current credit, or -1 when no credit is current, such as when the
// filter leaves no rows.
int ReviewWindow::SelectedCredit() const
{
    const QModelIndex current = creditView->currentIndex();
    return current.isValid() ? filter->mapToSource(current).row() : -1;
}

void ReviewWindow::ShowCandidates()
{
    const int row = SelectedCredit();
    // A null credit makes the candidate model empty, for example after a failed Load or when every
    // credit is filtered out.
    candidates->SetCredit(row >= 0 ? &credits->Credit(row) : nullptr);
    // A span set for an earlier "none near" row would otherwise stay on the table for the next
    // credit.
    candidateView->clearSpans();
    candidateView->horizontalScrollBar()->setValue(0);
    if (candidates->ShowsNoneNear()) {
        // The one row that says why spans the table; the columns keep their headers' width.
        candidateView->setSpan(0, 0, 1, CandidateTableModel::ColumnCount);
        QHeaderView* header = candidateView->horizontalHeader();
        // Sized from the header hints rather than from the contents, so the long message in the
        // spanned row does not widen the first column.
        for (int c = 0; c < CandidateTableModel::ColumnCount; ++c)
            header->resizeSection(c, header->sectionSizeHint(c));
    } else {
        if (candidates->rowCount() > 0)
            candidateView->selectRow(0);
        candidateView->resizeColumnsToContents();
    }
    UpdateButtons();
}

void ReviewWindow::UpdateButtons()
{
    const int row = SelectedCredit();
    const QModelIndex qso = candidateView->currentIndex();
    // A QSO can be marked only when it is a real candidate row, has the credit's call and is not
    // already the linked QSO.
    const bool canMark = row >= 0 && qso.isValid() && candidates->IsCandidate(qso.row()) &&
                         candidates->Candidate(qso.row()).SameCall &&
                         candidates->Candidate(qso.row()).Number != candidates->LinkedQso();
    markButton->setEnabled(canMark);
    unlinkButton->setEnabled(row >= 0 && credits->Credit(row).LinkedQso != 0);
    const bool marked = row >= 0 && credits->Credit(row).MarkedQso != 0;
    unmarkButton->setEnabled(marked);
    // After Unmark has been asked for, the same button offers to keep the mark, and ToggleUnmark
    // undoes the request.
    unmarkButton->setText(marked && credits->Credit(row).UnmarkAsked
                              ? QStringLiteral("&Keep the mark")
                              : QStringLiteral("&Unmark"));
    // The mnemonic ampersand is dropped for the accessible name: "&Keep the mark" is read as "Keep
    // the mark".
    unmarkButton->setAccessibleName(unmarkButton->text().remove(u'&'));
    // For a marked credit the nearest credits of the file are shown instead of QSOs, and the label
    // says so; a hand link shows its QSO number.
    if (marked)
        candidatesLabel->setText(QStringLiteral("&Nearest credits of the file:"));
    else if (row >= 0 && credits->Credit(row).LinkedQso != 0)
        candidatesLabel->setText(
            QStringLiteral("&Nearest QSOs of the logbook (linked by hand to QSO %1):")
                .arg(credits->Credit(row).LinkedQso));
    else
        candidatesLabel->setText(QStringLiteral("&Nearest QSOs of the logbook:"));
}

void ReviewWindow::MarkSelected()
{
    const int row = SelectedCredit();
    const QModelIndex qso = candidateView->currentIndex();
    if (row < 0 || !qso.isValid() || !candidates->IsCandidate(qso.row()))
        return;
    const ReviewCandidate chosen = candidates->Candidate(qso.row());
    // Double-click and Enter reach this even while the button is disabled, so a QSO with another
    // call gets an explanation instead of being ignored.
    if (!chosen.SameCall) {
        Tell(QStringLiteral("QSO %1 is with %2, not with %3 of the credit: it cannot be marked.")
                 .arg(chosen.Number)
                 .arg(chosen.Call, credits->Credit(row).Call));
        return;
    }
    try {
        credits->Link(row, chosen.Number);
    } catch (const std::exception& e) {
        Tell(QString::fromUtf8(e.what()));
        return;
    }
    Tell(QStringLiteral("The credit on line %1 is linked to QSO %2; Write marks that QSO.")
             .arg(credits->Credit(row).Line)
             .arg(chosen.Number));
    // The candidate row is saved because ShowCandidates selects row 0; the marked QSO is selected
    // again afterwards.
    const int at = qso.row();
    ShowCandidates();
    candidateView->selectRow(at);
}

void ReviewWindow::RemoveLink()
{
    const int row = SelectedCredit();
    if (row < 0)
        return;
    try {
        credits->Unlink(row);
    } catch (const std::exception& e) {
        Tell(QString::fromUtf8(e.what()));
        return;
    }
    Tell(QStringLiteral("The credit on line %1 is no longer linked by hand.")
             .arg(credits->Credit(row).Line));
    // Reloads the candidates so the label and buttons no longer show the hand link.
    ShowCandidates();
}

void ReviewWindow::ToggleUnmark()
{
    const int row = SelectedCredit();
    if (row < 0 || !credits->Credit(row).MarkedQso)
        return;
    // Read before the call, which changes UnmarkAsked; the QSO number is read afterwards for the
    // message.
    const bool undo = credits->Credit(row).UnmarkAsked;
    try {
        if (undo)
            credits->UndoUnmark(row);
        else
            credits->Unmark(row);
    } catch (const std::exception& e) {
        Tell(QString::fromUtf8(e.what()));
        return;
    }
    const qint64 qso = credits->Credit(row).MarkedQso;
    Tell(undo ? QStringLiteral("QSO %1 keeps its credit mark.").arg(qso)
              : QStringLiteral("The next Write sets QSO %1 from V back to Y: confirmed, not "
                               "credited.")
                    .arg(qso));
    // Only the buttons change: the candidate list stays as it is.
    UpdateButtons();
}

void ReviewWindow::OpenReport()
{
    // The review is reached through the credit model, which took ownership of it in Load.
    const CreditReview* review = credits->Review();
    if (!review || !review->HasReport())
        return;
    if (!OpenUrl(QUrl::fromLocalFile(review->ReportPath())))
        Tell(QStringLiteral("No program could open %1.")
                 .arg(QDir::toNativeSeparators(review->ReportPath())));
}

void ReviewWindow::Tell(const QString& text)
{
    status->setText(text);
    status->setAccessibleName(text);
}

bool ReviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == candidateView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the keypad key; returning true keeps the view
        // from acting on the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MarkSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
