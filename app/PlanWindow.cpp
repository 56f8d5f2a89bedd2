/*
 * Builds the plan window, which does not block its parent, and fills it from a SubmitPlan run.
 * Load makes the plan of a credit file and a logbook and puts its summary and warnings, or the
 * error, in the top label. It hands the suggestions to PlanTableModel, which the table shows
 * through PlanFilterModel, and the filter's award list then refills the combo box. Picking an
 * award narrows the filter. The open button passes the plan's CSV path to OpenUrl, and any failure
 * shows in the status label through Tell.
 */
#include "app/PlanWindow.h"

#include "app/TableWindowParts.h"
#include "app/WarningReport.h"

#include "adif/CodePage.h"
#include "plan/PlanFilterModel.h"
#include "plan/PlanTableModel.h"
#include "plan/SubmitPlan.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace {

using TableWindowParts::MakeButton;
using TableWindowParts::MakeTable;
using TableWindowParts::MakeText;

// First entry of the award box; index 0 stands for no award filter, so this text is never passed
// to the filter.
const QString AllAwards = QStringLiteral("All awards");

} // namespace

PlanWindow::PlanWindow(QWidget* parent)
    : QDialog(parent), OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    BuildControls();
}

PlanWindow::~PlanWindow() = default;

void PlanWindow::BuildControls()
{
    setObjectName(QStringLiteral("PlanWindow"));
    setWindowTitle(QStringLiteral("What to submit"));
    setModal(false);
    resize(900, 480);

    summary = MakeText(this, "PlanSummary");

    auto* filterLabel = new QLabel(QStringLiteral("&Award:"), this);
    awardFilter = new QComboBox(this);
    awardFilter->setObjectName(QStringLiteral("AwardFilter"));
    awardFilter->setAccessibleName(QStringLiteral("Show the suggestions for this award"));
    filterLabel->setBuddy(awardFilter);

    plan = new PlanTableModel(this);
    filter = new PlanFilterModel(*plan, this);
    planView =
        MakeTable(this, "PlanTable", QStringLiteral("Confirmed QSOs that would add credits"));
    planView->setModel(filter);
    planView->setSortingEnabled(true);
    planView->sortByColumn(PlanTableModel::Award, Qt::AscendingOrder);

    status = MakeText(this, "PlanStatus");

    openButton = MakeButton(this, "OpenPlanButton", QStringLiteral("&Open in a spreadsheet"));
    closeButton = MakeButton(this, "CloseButton", QStringLiteral("Close"));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(awardFilter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(openButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addLayout(filterRow);
    layout->addWidget(planView, 1);
    layout->addWidget(status);
    layout->addLayout(buttons);

    setTabOrder(awardFilter, planView);
    setTabOrder(planView, openButton);
    setTabOrder(openButton, closeButton);

    // Index 0 (All awards) and -1 (an emptied box) both clear the award, so every suggestion shows
    // again.
    connect(awardFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        filter->SetAward(index <= 0 ? QString() : awardFilter->itemText(index));
        if (filter->rowCount() > 0)
            planView->selectRow(0);
    });
    connect(openButton, &QPushButton::clicked, this, [this] { OpenPlan(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void PlanWindow::Load(const QString& creditFile, const QString& logbook)
{
    status->clear();
    // Cleared before planning so that if PlanSubmissions throws, the open button below stays
    // disabled and OpenPlan does nothing.
    csvPath.clear();
    WarningReport report;
    SubmitPlan submitPlan(report);
    submitPlan.SetLogbookWaitMs(0); // a Write running elsewhere would keep the window waiting
    QString text;
    try {
        submitPlan.PlanSubmissions(creditFile, logbook);
        csvPath = submitPlan.CsvPath();
        text = FromAnsi(submitPlan.Summary());
        if (!report.Warnings.isEmpty())
            text += u' ' + report.Warnings.join(u' ');
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    }
    summary->setText(text);
    summary->setAccessibleName(text);
    // Set even after an exception, with whatever suggestions the plan holds; Awards() below is
    // read only after this, so the box lists the awards of the new plan.
    plan->SetSuggestions(submitPlan.Suggestions());
    // Blocks currentIndexChanged while the box is cleared and refilled, up to the end of Load; the
    // award is reset by the direct SetAward call below instead of through the slot.
    const QSignalBlocker quiet(awardFilter);
    awardFilter->clear();
    awardFilter->addItem(AllAwards);
    awardFilter->addItems(filter->Awards());
    filter->SetAward(QString());
    openButton->setEnabled(!csvPath.isEmpty());
    planView->resizeColumnsToContents();
    if (filter->rowCount() > 0)
        planView->selectRow(0);
    planView->setFocus();
}

void PlanWindow::OpenPlan()
{
    if (csvPath.isEmpty())
        return;
    // OpenUrl returns false when no program took the file; the message then shows the path with
    // the platform's separators.
    if (!OpenUrl(QUrl::fromLocalFile(csvPath)))
        Tell(QStringLiteral("No program could open %1.").arg(QDir::toNativeSeparators(csvPath)));
}

void PlanWindow::Tell(const QString& text)
{
    status->setText(text);
    status->setAccessibleName(text);
}
