/*
 * Runs the DXCC progress job in two steps over shared state: DrawMatrix builds the matrix from the
 * credit file and the logbook, and WriteFiles, which needs its result, logs the totals and writes
 * the HTML page and the CSV. DrawMatrix walks the credits first, noting for every matched QSO the
 * best credit state it got, and then adds each QSO together with that state. Credits and QSOs
 * without an entity are only counted and come out as warnings.
 */
#include "progress/DxccProgress.h"

#include "progress/ProgressCsv.h"
#include "progress/ProgressHtml.h"
#include "progress/ProgressMatrixBuilder.h"
#include "progress/ProgressTotalsText.h"

#include "adif/AdifFile.h"
#include "adif/CodePage.h"
#include "adif/SafeFile.h"
#include "jobreport/IJobReport.h"
#include "logbook/JetLogbookEngine.h"
#include "plan/CreditPass.h"
#include "plan/PlanQsoFacts.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString BesideCreditFile(const QString& creditFile, const char* suffix)
{
    const QFileInfo info(creditFile);
    // Same folder, base name without its last extension, then the suffix: dxcc/credits.adi gives
    // dxcc/credits-progress.html, and a.b.adi gives a.b-progress.html.
    return info.dir().filePath(info.completeBaseName() + QLatin1String(suffix));
}

// "1 QSO has", "2 QSOs have".
QByteArray Counted(int count, const char* one, const char* many)
{
    return QByteArray::number(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

DxccProgress::DxccProgress(IJobReport& report, std::unique_ptr<ILogbookEngine> engine)
    : report(report), engine(engine ? std::move(engine) : std::make_unique<JetLogbookEngine>())
{
}

DxccProgress::~DxccProgress() = default;

QString DxccProgress::HtmlPathFor(const QString& creditFile)
{
    return BesideCreditFile(creditFile, "-progress.html");
}

QString DxccProgress::CsvPathFor(const QString& creditFile)
{
    return BesideCreditFile(creditFile, "-progress.csv");
}

void DxccProgress::DrawMatrix(const QString& creditFilePath, const QString& logbook)
{
    // Every result of a previous run is reset first, so an aborted run leaves an empty matrix and
    // no file paths.
    aborted = false;
    matrix = ProgressMatrix();
    htmlPath.clear();
    csvPath.clear();
    creditFile = creditFilePath;
    logbookPath = logbook;
    report.Begin();
    report.Log("Drawing the DXCC progress matrix from the credit file and the DXKeeper "
               "logbook...\r");
    QByteArrayList lines; // read first: a credit file that cannot be read leaves the logbook
    LoadAdifLines(lines, creditFile);
    const std::unique_ptr<ILogbook> opened =
        PlanQsoFacts::OpenReadOnly(*engine, logbookPath, waitMs, report);
    if (!opened) {
        aborted = true;
        return;
    }
    const std::vector<LogbookQso>& qsos = opened->Qsos();
    ProgressMatrixBuilder builder;
    // At most one entry per QSO and per line of the credit file.
    builder.Reserve(qsos.size() + std::size_t(lines.size()));
    // Indexed like qsos: the best credit state matched to each QSO, Empty where none matched.
    std::vector<CellState> creditedAs(qsos.size(), CellState::Empty);
    const auto visit = [&](qsizetype line, const TQsl& credit,
                           std::optional<std::size_t> matched) {
        // PaperQsl decides the state; any other credit counts as confirmed through LoTW.
        const CellState state = credit.PaperQsl ? CellState::CardCredit : CellState::LotwCredit;
        if (matched)
            creditedAs[*matched] = CellStates::Better(creditedAs[*matched], state);
        // A credit without an entity has still raised its matched QSO's state above; only its own
        // cell is left out.
        if (const std::optional<qint64> entity = CreditEntity(credit))
            builder.AddCredit(line + 1, *entity, credit, matched ? &qsos[*matched] : nullptr);
        else
            builder.CountCreditWithoutEntity();
    };
    if (!CreditPass::Walk(report, *opened, lines, creditFile, useLinks, visit)) {
        aborted = true;
        return;
    }
    // Runs only after the walk, because creditedAs must be complete before any QSO is added.
    for (std::size_t at = 0; at < qsos.size(); ++at) {
        if (const std::optional<qint64> entity = PlanQsoFacts::Entity(qsos[at]))
            builder.AddQso(qsos[at], *entity, creditedAs[at]);
        else
            builder.CountQsoWithoutEntity();
    }
    matrix = builder.Finish();
    LogWarnings(opened->UnreadableRows().size());
}

void DxccProgress::LogWarnings(std::size_t unreadableRows)
{
    // Zero counts log nothing; one unreadable row logs "wrn: 1 QSO of the logbook could not be
    // read and is not in the matrix."
    if (unreadableRows > 0)
        report.Log("wrn: " +
                   Counted(int(unreadableRows), "QSO of the logbook could not be read and is",
                           "QSOs of the logbook could not be read and are") +
                   " not in the matrix.");
    if (const int count = matrix.QsosWithoutEntity(); count > 0)
        report.Log("wrn: " + Counted(count, "QSO of the logbook has", "QSOs of the logbook have") +
                   " no DXCC entity (DXCCID) and " + (count == 1 ? "is" : "are") +
                   " not in the matrix.");
    if (const int count = matrix.CreditsWithoutEntity(); count > 0)
        report.Log("wrn: " + Counted(count, "credit has", "credits have") +
                   " no DXCC entity and " + (count == 1 ? "is" : "are") + " not in the matrix.");
}

void DxccProgress::WriteFiles()
{
    const ProgressTotals totals = matrix.Totals();
    for (const QString& line : ProgressTotalsText(totals))
        report.Log(ToAnsi(line));
    ProgressHtml page;
    page.CreditFileName = QFileInfo(creditFile).fileName();
    page.LogbookFileName = QFileInfo(logbookPath).fileName();
    const QString html = HtmlPathFor(creditFile);
    const QString csv = CsvPathFor(creditFile);
    // Each file is replaced as a whole; the paths are kept only once both writes have returned.
    ReplaceFileContents(html, page.Page(matrix));
    ReplaceFileContents(csv, ProgressCsv(matrix));
    htmlPath = html;
    csvPath = csv;
    report.Log("\rThe matrix: " + ToAnsi(QDir::toNativeSeparators(htmlPath)) + "\rAs CSV: " +
               ToAnsi(QDir::toNativeSeparators(csvPath)));
}
