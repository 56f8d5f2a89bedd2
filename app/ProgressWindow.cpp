/*
 * Builds the DXCC progress window and fills it from a DxccProgress run. Load draws the matrix,
 * writes the totals and warnings (or the error) into the summary and moves the matrix into
 * ProgressTableModel, which the view shows through ProgressFilterModel. The search, sort and check
 * box controls set that filter directly. Activating a cell maps it back to the source model and
 * lists the cell's credits and QSOs in ProgressEntryModel, which holds pointers into the current
 * matrix. The review and plan buttons only call the OpenReview and OpenPlan functions that the
 * owner sets.
 */
#include "app/ProgressWindow.h"

#include "app/ProgressCellDelegate.h"
#include "app/TableWindowParts.h"
#include "app/WarningReport.h"

#include "progress/DxccProgress.h"
#include "progress/ProgressEntryModel.h"
#include "progress/ProgressFilterModel.h"
#include "progress/ProgressTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

using TableWindowParts::MakeButton;
using TableWindowParts::MakeTable;
using TableWindowParts::MakeText;

// Example: if "Digital" measures 42 pixels in the view's font, every matrix column is 52 pixels
// wide.
constexpr int CellPadding = 10; // pixels of a matrix column beyond its widest caption

// The legend: each state's letter on its colour, and what it means.
QString LegendText()
{
    QString text;
    for (const CellState state : CellStates::Shown)
        text += QStringLiteral("<span style=\"background-color:%1; color:%2\"><b>&nbsp;%3&nbsp;"
                               "</b></span>&nbsp;%4&nbsp;&nbsp; ")
                    .arg(CellStates::Colour(state),
                         CellStates::LightText(state) ? QStringLiteral("#ffffff")
                                                      : QStringLiteral("#000000"),
                         CellStates::Letter(state), CellStates::Meaning(state).toHtmlEscaped());
    return text;
}

// Plain-text form of the legend, used as the label's accessible name because the rich text carries
// its meaning partly in colour; it also says what an empty cell means, which the visual legend
// leaves out.
QString LegendWords()
{
    QStringList words;
    for (const CellState state : CellStates::Shown)
        words << CellStates::Letter(state) + u' ' + CellStates::Meaning(state);
    return QStringLiteral("Legend: ") + words.join(QStringLiteral(", ")) +
           QStringLiteral("; an empty cell: not worked");
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent)
{
    BuildControls();
}

ProgressWindow::~ProgressWindow() = default;

// Called from BuildControls before the filter model exists: the slots below use filter, so none of
// these controls may change before filter is assigned.
QWidget* ProgressWindow::BuildFilters()
{
    auto* row = new QWidget(this);
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"), row);
    searchEdit = new QLineEdit(row);
    searchEdit->setObjectName(QStringLiteral("ProgressSearch"));
    searchEdit->setAccessibleName(QStringLiteral("Search an entity by name or number"));
    searchEdit->setPlaceholderText(QStringLiteral("name or number"));
    searchEdit->setClearButtonEnabled(true);
    searchLabel->setBuddy(searchEdit);
    auto* sortLabel = new QLabel(QStringLiteral("Sort &by:"), row);
    sortBox = new QComboBox(row);
    sortBox->setObjectName(QStringLiteral("ProgressSort"));
    sortBox->setAccessibleName(QStringLiteral("Sort the entities by"));
    // Items are added before the connect below, so filling the box does not reach the still-null
    // filter.
    sortBox->addItems({QStringLiteral("Entity number"), QStringLiteral("Name")});
    sortLabel->setBuddy(sortBox);
    gapsBox = new QCheckBox(QStringLiteral("&Gaps only"), row);
    gapsBox->setObjectName(QStringLiteral("ProgressGapsOnly"));
    gapsBox->setAccessibleName(QStringLiteral("Only entities with a slot confirmed or worked but "
                                              "not credited"));
    mixedBox = new QCheckBox(QStringLiteral("&Not credited in Mixed"), row);
    mixedBox->setObjectName(QStringLiteral("ProgressNotInMixed"));
    mixedBox->setAccessibleName(QStringLiteral("Only entities not credited in Mixed"));

    // Zero margins keep the row's controls lined up with the other widgets of the dialog's layout.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(searchLabel);
    layout->addWidget(searchEdit, 1);
    layout->addWidget(sortLabel);
    layout->addWidget(sortBox);
    layout->addWidget(gapsBox);
    layout->addWidget(mixedBox);

    connect(searchEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { filter->SetSearch(text); });
    connect(sortBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 1 is Name; index 0 and any other index sort by entity number.
        filter->SetSortKey(index == 1 ? ProgressFilterModel::SortKey::Name
                                      : ProgressFilterModel::SortKey::Number);
    });
    connect(gapsBox, &QCheckBox::toggled, this, [this](bool on) { filter->SetGapsOnly(on); });
    connect(mixedBox, &QCheckBox::toggled, this,
            [this](bool on) { filter->SetNotCreditedInMixed(on); });
    return row;
}

void ProgressWindow::BuildControls()
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QStringLiteral("DXCC progress"));
    setModal(false);
    resize(1120, 680);

    summary = MakeText(this, "ProgressSummary");
    QWidget* filters = BuildFilters();
    legend = new QLabel(LegendText(), this);
    legend->setObjectName(QStringLiteral("ProgressLegend"));
    legend->setTextFormat(Qt::RichText);
    legend->setAccessibleName(LegendWords());

    matrix = new ProgressTableModel(this);
    filter = new ProgressFilterModel(*matrix, this);
    matrixView = MakeTable(this, "ProgressMatrix",
                           QStringLiteral("DXCC progress by entity, band and mode"));
    matrixView->setModel(filter);
    // Single cells, not whole rows, become current, so ShowEntries receives the band and mode
    // column that was activated.
    matrixView->setSelectionBehavior(QAbstractItemView::SelectItems);
    matrixView->setItemDelegate(new ProgressCellDelegate(matrixView));
    // The entity's number and name are the row's header: they stay in view while the bands
    // scroll.
    matrixView->verticalHeader()->show();
    // Fixed row heights and, in Load, a fixed header width avoid measuring every row title again
    // as the matrix scrolls.
    matrixView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without this the last band column would stretch and lose the common width set below.
    matrixView->horizontalHeader()->setStretchLastSection(false);
    const int cellWidth =
        matrixView->fontMetrics().horizontalAdvance(QStringLiteral("Digital")) + CellPadding;
    matrixView->horizontalHeader()->setDefaultSectionSize(cellWidth);

    entriesLabel = new QLabel(QStringLiteral("Enter or a double click on a cell lists its "
                                             "credits and QSOs here."),
                              this);
    entriesLabel->setObjectName(QStringLiteral("ProgressEntriesLabel"));
    entries = new ProgressEntryModel(this);
    entriesView = MakeTable(this, "ProgressEntries", QStringLiteral("Credits and QSOs of the cell"));
    entriesView->setModel(entries);
    entriesLabel->setBuddy(entriesView);

    reviewButton = MakeButton(this, "ProgressReviewButton", QStringLiteral("&Review credits..."));
    planButton = MakeButton(this, "ProgressPlanButton", QStringLiteral("&Plan what to submit..."));
    closeButton = MakeButton(this, "CloseButton", QStringLiteral("Close"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(reviewButton);
    buttons->addWidget(planButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(filters);
    layout->addWidget(legend);
    layout->addWidget(matrixView, 3);
    layout->addWidget(entriesLabel);
    layout->addWidget(entriesView, 1);
    layout->addLayout(buttons);

    setTabOrder(searchEdit, sortBox);
    setTabOrder(sortBox, gapsBox);
    setTabOrder(gapsBox, mixedBox);
    setTabOrder(mixedBox, matrixView);
    setTabOrder(matrixView, entriesView);
    setTabOrder(entriesView, reviewButton);
    setTabOrder(reviewButton, planButton);
    setTabOrder(planButton, closeButton);

    // activated fires for Enter and for the platform's activation click, and passes the filter's
    // index, which ShowEntries maps to the source.
    connect(matrixView, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { ShowEntries(index); });
    connect(reviewButton, &QPushButton::clicked, this, [this] {
        // Empty std::function members are skipped, so the buttons do nothing until the owner sets
        // them.
        if (OpenReview)
            OpenReview();
    });
    connect(planButton, &QPushButton::clicked, this, [this] {
        if (OpenPlan)
            OpenPlan();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void ProgressWindow::Load(const QString& creditFile, const QString& logbook)
{
    WarningReport report;
    DxccProgress progress(report);
    // A run that throws still reaches TakeMatrix below, so the view gets whatever matrix the run
    // holds, next to the error text in the summary.
    progress.SetLogbookWaitMs(0); // a Write running elsewhere would keep the window waiting
    QString text;
    try {
        progress.DrawMatrix(creditFile, logbook);
        const ProgressTotals totals = progress.Matrix().Totals();
        // Example: totals of 340 current and 62 deleted entities, with 1200 challenge credits and
        // 35 to add, read "340 current and 62 deleted entities. Challenge (160 to 6 m): 1200
        // credited; the confirmed QSOs not credited would add 35."
        text = QStringLiteral("%1 current and %2 deleted entities. Challenge (160 to 6 m): %3 "
                              "credited; the confirmed QSOs not credited would add %4.")
                   .arg(QString::number(totals.CurrentEntities),
                        QString::number(totals.DeletedEntities), QString::number(totals.Challenge),
                        QString::number(totals.ChallengeToAdd));
        if (!report.Warnings.isEmpty())
            text += u' ' + report.Warnings.join(u' ');
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    }
    SetText(summary, text);
    // The listed entries are pointers into the matrix that is about to be replaced, so they are
    // dropped before SetMatrix.
    entries->SetEntries({});
    matrix->SetMatrix(progress.TakeMatrix());
    // The widest row title sets the header's width once, not every row's text at each paint.
    matrixView->verticalHeader()->setFixedWidth(
        matrixView->verticalHeader()->sizeHint().width());
    if (filter->rowCount() > 0)
        matrixView->setCurrentIndex(filter->index(0, 0));
    matrixView->setFocus();
}

// Lists the credits and QSOs of the activated cell and describes them in the label above the list,
// whose accessible name follows its text.
void ProgressWindow::ShowEntries(const QModelIndex& index)
{
    const QModelIndex source = filter->mapToSource(index);
    // Totals rows have no entries of their own, so the list is emptied and the label explains why.
    if (!source.isValid() || matrix->IsTotalsRow(source.row())) {
        entries->SetEntries({});
        SetText(entriesLabel, QStringLiteral("A totals cell has no QSOs of its own."));
        return;
    }
    const std::vector<const ProgressEntry*> found =
        matrix->Matrix().EntriesOf(std::size_t(source.row()), source.column());
    entries->SetEntries(found);
    entriesView->resizeColumnsToContents();
    const QString cell = matrix->RowTitle(source.row()) + QStringLiteral(", ") +
                         ProgressColumns::AccessibleName(source.column());
    // On an empty cell the focus stays in the matrix, since there is nothing in the list to move
    // to.
    if (found.empty()) {
        SetText(entriesLabel, QStringLiteral("%1: no credit and no QSO.").arg(cell));
        return;
    }
    // Entries from a credit are counted as credits, and every other entry as a QSO; example: 3
    // entries, 1 from a credit, give "1 credit, 2 QSOs."
    const auto credits = std::count_if(found.begin(), found.end(), [](const ProgressEntry* e) {
        return e->From == ProgressEntry::Credit;
    });
    const auto qsos = qsizetype(found.size()) - credits;
    // Chooses the singular word only for a count of exactly 1, so 0 reads "0 credits".
    const auto counted = [](qsizetype count, const QString& one, const QString& many) {
        return QString::number(count) + u' ' + (count == 1 ? one : many);
    };
    SetText(entriesLabel, QStringLiteral("%1: %2, %3.")
                              .arg(cell, counted(credits, QStringLiteral("credit"),
                                                 QStringLiteral("credits")),
                                   counted(qsos, QStringLiteral("QSO"), QStringLiteral("QSOs"))));
    // With at least one entry listed, the first row becomes current and the focus moves to the
    // list, so the entries can be read at once from the keyboard.
    entriesView->setCurrentIndex(entries->index(0, 0));
    entriesView->setFocus();
}

// Keeps the label's accessible name equal to its text, so assistive technology reads the current
// message.
void ProgressWindow::SetText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}
