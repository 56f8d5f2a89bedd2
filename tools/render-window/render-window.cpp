// Renders the main window to a PNG file, so its look can be checked without a display:
//   QT_QPA_PLATFORM=offscreen render-window window.png
// Given a credit file and a logbook too, it renders the main window after a Verify of copies of
// them, and the review of the credits that need a look to a second file:
//   QT_QPA_PLATFORM=offscreen render-window window.png review.png CREDITS.adi LOGBOOK.mdb
// and, with a sixth argument, the plan of what to submit of the same copies:
//   QT_QPA_PLATFORM=offscreen render-window window.png review.png CREDITS LOGBOOK plan.png
// and, with a seventh, the DXCC progress matrix of them:
//   QT_QPA_PLATFORM=offscreen render-window window.png review.png CREDITS LOGBOOK plan.png
//   progress.png
#include "app/TMainForm.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int MainOnly = 2;
constexpr int WithReview = 5;
constexpr int WithPlan = 6;
constexpr int WithProgress = 7;

bool Save(QWidget& window, const char* path)
{
    QApplication::processEvents();
    if (window.grab().save(QString::fromLocal8Bit(path)))
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

bool CopyWritable(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to)) {
        QTextStream(stderr) << "cannot copy " << from << '\n';
        return false;
    }
    return QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != MainOnly && argc != WithReview && argc != WithPlan && argc != WithProgress) {
        QTextStream(stderr) << "usage: render-window OUTPUT.png [REVIEW.png CREDITS.adi "
                               "LOGBOOK.mdb [PLAN.png [PROGRESS.png]]]\n";
        return 2;
    }
    QTemporaryDir dir; // keeps the window's settings away from the real ones
    TMainForm form(dir.filePath(QStringLiteral("dxcc-credits")),
                   [](const QString& message) { QTextStream(stderr) << message << '\n'; });
    const auto edit = [&form](const char* name) {
        return form.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    edit("Edit1")->setText(QStringLiteral("K1ABC"));
    edit("Edit2")->setText(QStringLiteral("made-up"));
    form.show();
    if (argc == MainOnly) {
        edit("Edit3")->setText(QStringLiteral("/home/ham/credits.adi"));
        edit("Edit4")->setText(QStringLiteral("/home/ham/DXKeeper/K1ABC.mdb"));
        form.Log("Logging in to LotW...");
        form.Log("Logged in.");
        form.Log("\rDownloading credit lists");
        form.Log("  DXCC-M");
        form.Log("  DXCC-CW");
        form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->setValue(40);
        form.ApplyEnablingRules();
        return Save(form, argv[1]) ? 0 : 1;
    }

    // The copies' folder shows in the log lines: a short one.
    QTemporaryDir files(QDir::tempPath() + QStringLiteral("/ham-XXXXXX"));
    const QString credits = files.filePath(QStringLiteral("credits.adi"));
    const QString logbook = files.filePath(QStringLiteral("K1ABC.mdb"));
    if (!CopyWritable(QString::fromLocal8Bit(argv[3]), credits) ||
        !CopyWritable(QString::fromLocal8Bit(argv[4]), logbook))
        return 1;
    edit("Edit3")->setText(credits);
    edit("Edit4")->setText(logbook);
    // Wider than at the start, as a user makes it to read the log lines: the path fields
    // stretch.
    form.resize(820, 470);
    form.ApplyEnablingRules();
    form.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    if (!Save(form, argv[1]))
        return 1;

    form.OpenReview();
    auto* review = form.findChild<QWidget*>(QStringLiteral("ReviewWindow"));
    auto* table = review->findChild<QTableView*>(QStringLiteral("CreditTable"));
    // The credit with the most nearest QSOs to show.
    auto* nearest = review->findChild<QTableView*>(QStringLiteral("CandidateTable"));
    int best = 0, most = -1;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        table->selectRow(row);
        if (nearest->model()->rowCount() > most) {
            most = nearest->model()->rowCount();
            best = row;
        }
    }
    table->selectRow(best);
    if (!Save(*review, argv[2]))
        return 1;
    if (argc == WithReview)
        return 0;
    review->hide();
    form.OpenPlan();
    auto* plan = form.findChild<QWidget*>(QStringLiteral("PlanWindow"));
    if (!Save(*plan, argv[5]))
        return 1;
    if (argc != WithProgress)
        return 0;
    plan->hide();
    form.OpenProgress();
    auto* progress = form.findChild<QWidget*>(QStringLiteral("ProgressWindow"));
    // A cell with a credit and QSOs: the Mixed cell of the first entity that has most.
    auto* matrix = progress->findChild<QTableView*>(QStringLiteral("ProgressMatrix"));
    const QModelIndex first = matrix->model()->index(0, 0);
    if (first.isValid())
        emit matrix->activated(first);
    return Save(*progress, argv[6]) ? 0 : 1;
}
