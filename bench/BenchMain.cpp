// Tavrick's speed against git's own: `tavrick-bench` runs every measure in a child process of
// its own and prints one table; `--measure N` is that child. Options: `--only 1,3` picks
// measures, `--runs N` sets the timed rounds, `--table FILE` also writes the table there,
// `--shots DIR` saves screenshots of the windows measured.

#include "BenchSupport.h"
#include "Measures.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QSysInfo>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// One entry of the measure table. run receives the child's Options, and needsGui decides whether
// runMeasure builds a QGuiApplication for windows or a plain QCoreApplication.
struct Measure {
    const char* title;
    void (*run)(const Bench::Options&);
    bool needsGui;
};

// A measure's number is its place here, counted from 1, and both --measure and --only use it. The
// measures shown emit rows under the same number (parse 4, preview 8 and 9, resolver 11, list 12),
// so an entry's place and its row ids go together.
const Measure measures[] = {
    {"open a 100,000-commit repository", Bench::measureOpenRepository, false},
    {"hunk counts of 1,000 commits", Bench::measureHunkCounts, false},
    {"apply a 200-row and a 12-row plan", Bench::measureApply, false},
    {"parse a 50 MB diff", Bench::measureParse, false},
    {"diff pane over a 100,000-line diff", Bench::measureDiffPane, true},
    {"frame gaps of the main window during an apply", Bench::measureFrameGaps, true},
    {"frame gaps of the main window on big repositories and diffs", Bench::measureWindowStalls,
     true},
    {"preview of a 200-row plan", Bench::measurePreview, false},
    {"frame gaps of the main window while a preview runs", Bench::measurePreviewFrameGaps, true},
    {"sequence editor: open 20,000 rows, write 100,000", Bench::measureTodoEditor, true},
    {"conflict resolver over 200 conflicts in 10,000 lines", Bench::measureResolver, true},
    {"keys and filter in a commit list of 10,000 and 100,000 rows", Bench::measureListKeys, true},
    {"apply in memory: 200 rows on 20,000 and 201 files, 12 rows, files touched",
     Bench::measureInMemoryApply, false},
    {"frame gaps of the main window during an in-memory apply", Bench::measureInMemoryFrameGaps,
     true},
};
// 14 with the entries above; runMeasure refuses any number outside 1..measureCount.
constexpr int measureCount = sizeof(measures) / sizeof(measures[0]);

struct Arguments {
    int measure = 0; // a child's measure, 1-based; 0 in the driver
    // Unset when no --runs was given; the child then gets no --runs either, and each measure's own
    // value passed to runsOr applies.
    std::optional<int> runs;
    // Empty means every measure runs.
    QList<int> only;
    QString tableFile;
    QString shotDir;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    // Arguments come in option and value pairs. The condition i + 1 < argc drops a last option
    // with no value, so `--runs` alone at the end is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        // toInt gives 0 for non-numbers, so "--runs 0" and "--runs x" both become 1 through
        // std::max. In --only, a non-number becomes 0, which matches no measure.
        if (!std::strcmp(argv[i], "--measure"))
            arguments.measure = value.toInt();
        else if (!std::strcmp(argv[i], "--runs"))
            arguments.runs = std::max(1, value.toInt());
        else if (!std::strcmp(argv[i], "--only"))
            for (const QString& id : value.split(QLatin1Char(',')))
                arguments.only.append(id.toInt());
        else if (!std::strcmp(argv[i], "--table"))
            arguments.tableFile = value;
        else if (!std::strcmp(argv[i], "--shots"))
            arguments.shotDir = QDir(value).absolutePath();
        else
            qFatal("unknown option %s", argv[i]);
    }
    return arguments;
}

// Returns the text after the first colon of the first line that starts with prefix, trimmed: for
// "MemTotal:   16384000 kB" that is "16384000 kB". An unreadable file or no matching line gives an
// empty string. A line without a colon comes back whole, since indexOf's -1 plus one is 0.
QString firstMatch(const QString& file, const QByteArray& prefix) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : input.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return {};
}

QString machineDescription() {
    const double memoryGb = firstMatch(QStringLiteral("/proc/meminfo"), "MemTotal")
                                .split(QLatin1Char(' '))[0]
                                .toDouble() /
                            (1024 * 1024);
    // The last arg call fills %4 to %7 in one pass. The git version comes from running `git
    // --version` in the current directory.
    return QStringLiteral("- CPU: %1, %2 cores (nproc)\n- Memory: %3 GB\n- System: %4, Linux %5\n"
                          "- %6, Qt %7\n")
        .arg(firstMatch(QStringLiteral("/proc/cpuinfo"), "model name"))
        .arg(QThread::idealThreadCount())
        .arg(memoryGb, 0, 'f', 1)
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
             QString::fromUtf8(
                 Bench::git(QStringLiteral("."), {QStringLiteral("--version")}).trimmed()),
             QString::fromLatin1(qVersion()));
}

int runDriver(int argc, char** argv, const Arguments& arguments) {
    QCoreApplication app(argc, argv);
    const QString machine = machineDescription();
    // Printed and flushed before any child starts, because children write their stderr to the same
    // terminal and unflushed stdout would come out after their logs.
    std::printf("%s\n", machine.toUtf8().constData());
    std::fflush(stdout);

    QList<Bench::Row> rows;
    bool allRan = true;
    // Each chosen measure runs in a new process of this same executable, one after another. --runs
    // and --shots are passed on, while --only and --table stay with the driver.
    for (int id = 1; id <= measureCount; ++id) {
        if (!arguments.only.isEmpty() && !arguments.only.contains(id))
            continue;
        std::fprintf(stderr, "== %d: %s\n", id, measures[id - 1].title);
        QStringList childArguments{QStringLiteral("--measure"), QString::number(id)};
        if (arguments.runs)
            childArguments << QStringLiteral("--runs") << QString::number(*arguments.runs);
        if (!arguments.shotDir.isEmpty())
            childArguments << QStringLiteral("--shots") << arguments.shotDir;
        QProcess child;
        // The child's stderr goes to this process's stderr while it runs; only stdout is captured,
        // to be read once it exits.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), childArguments);
        // -1 waits with no timeout.
        child.waitForFinished(-1);
        for (const QString& line :
             QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            // Lines that parseRow does not accept are dropped. Each row is printed as a markdown
            // line at once and also kept for the final table.
            if (const std::optional<Bench::Row> row = Bench::parseRow(line)) {
                std::printf("%s", Bench::markdownRow(*row).toUtf8().constData());
                std::fflush(stdout);
                rows.append(*row);
            }
        }
        // A crash or a nonzero exit, including a qFatal abort, adds a note row after whatever rows
        // the child printed before failing, and makes the driver's exit code 1.
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            allRan = false;
            rows.append(Bench::noteRow(QString::number(id),
                                       QStringLiteral("%1: failed, see the log")
                                           .arg(QLatin1String(measures[id - 1].title)),
                                       QStringLiteral("—")));
        }
    }

    // The table repeats every row in driver order, after the rows already printed one by one as
    // they arrived.
    const QString table = Bench::markdownTable(rows);
    std::printf("\n%s", table.toUtf8().constData());
    if (!arguments.tableFile.isEmpty()) {
        QFile file(arguments.tableFile);
        // The file gets the machine description above the table. If it cannot be opened, nothing
        // is written and nothing is reported.
        if (file.open(QIODevice::WriteOnly))
            file.write((machine + QLatin1Char('\n') + table).toUtf8());
    }
    // A missed goal is a result; a measure that could not run is a failure.
    return allRan ? 0 : 1;
}

int runMeasure(int argc, char** argv, const Arguments& arguments) {
    // A measure of 0 never reaches here; any other number outside 1..measureCount stops the
    // process.
    if (arguments.measure < 1 || arguments.measure > measureCount)
        qFatal("no measure %d", arguments.measure);
    const Measure& measure = measures[arguments.measure - 1];
    // Before the application: a temporary HOME, settings and git configuration of our own.
    TestEnvironment environment;
    // Set before the application object exists, since Qt picks the platform plugin when the
    // application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offscreen windows draw at most every 16 ms, as on a 60 Hz display.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "16");
    std::unique_ptr<QCoreApplication> app;
    if (measure.needsGui) {
        app = std::make_unique<QGuiApplication>(argc, argv);
        // The style has to be chosen before any QML is loaded, which here happens inside the
        // measure.
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The same names in every child, so anything stored through QSettings lands under the same
    // application names.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrick"));
    // The measure's files go under the environment's root. Returning 0 means the child finished;
    // the failures shown here all leave through qFatal instead.
    measure.run(Bench::Options{environment.root(), arguments.runs, arguments.shotDir});
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv);
    // A nonzero --measure makes this process a child running one measure; otherwise it is the
    // driver that starts them.
    return arguments.measure ? runMeasure(argc, argv, arguments) : runDriver(argc, argv, arguments);
}
