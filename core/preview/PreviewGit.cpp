#include "PreviewGit.h"

#include "GitPath.h"
#include "TemporaryFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <utility>

namespace {
// git answers a first request at once; a silence this long means it is holding its output
// back (a pipe is block-buffered), and the preview goes on one process per request.
constexpr int firstAnswerWaitMs = 3000;
constexpr int pollMs = 50;

const QString previewCommitText =
    QStringLiteral("tree %1\nparent %2\n"
                   "author Tavrick Preview <preview@invalid> 0 +0000\n"
                   "committer Tavrick Preview <preview@invalid> 0 "
                   "+0000\n\npreview\n");

// A commit as git stores it: its header, then the object.
QByteArray stored(const QByteArray& commit) {
    return "commit " + QByteArray::number(commit.size()) + '\0' + commit;
}

// An object's name as git gives it: SHA-1 of what is stored, or SHA-256 in a repository whose
// names are 64 digits long (`nameLength`, read off a name the object holds).
QString objectName(const QByteArray& storedObject, qsizetype nameLength) {
    const auto algorithm = nameLength == 64 ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1;
    return QString::fromLatin1(QCryptographicHash::hash(storedObject, algorithm).toHex());
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size() || !file.flush())
        throw PreviewUnavailable(QStringLiteral("Cannot write ") + path);
}

QStringList hashArgs() {
    return {QStringLiteral("hash-object"), QStringLiteral("-w"), QStringLiteral("-t"),
            QStringLiteral("commit"), QStringLiteral("--stdin-paths")};
}

QStringList mergeArgs() {
    return {QStringLiteral("merge-tree"), QStringLiteral("--write-tree"), QStringLiteral("-z"),
            QStringLiteral("--name-only"), QStringLiteral("--no-messages")};
}

#ifdef Q_OS_WIN
constexpr QChar pathListSeparator = u';';
#else
constexpr QChar pathListSeparator = u':';
#endif

// git reads a list entry in double quotes with C escapes when it would otherwise be cut.
QString alternateEntry(const QString& path) {
    if (!path.contains(pathListSeparator) && !path.startsWith(u'"'))
        return path;
    QString quoted = path;
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    quoted.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct Places {
    QString topLevel;          // where every preview git runs: paths are relative to it
    QStringList objectFolders; // its own, and those its alternates file lists
};

// The alternates file is read from the object folder the preview replaces, so the folders
// it lists must be named again.
Places locate(const QString& repoPath) {
    const GitRunner::Result located = GitRunner(repoPath).runImpl(
        {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"),
         QStringLiteral("--show-toplevel"), QStringLiteral("--git-path"),
         QStringLiteral("objects")},
        {}, QString());
    const QStringList lines = located.standardOutput.split(u'\n', Qt::SkipEmptyParts);
    if (located.exitCode != 0 || lines.size() != 2)
        throw PreviewUnavailable(QStringLiteral("No preview: git could not find the repository: ") +
                                 located.standardError.trimmed());
    Places places{lines[0], {lines[1]}};
    QFile alternates(lines[1] + QStringLiteral("/info/alternates"));
    if (alternates.open(QIODevice::ReadOnly)) {
        const QDir base(lines[1]);
        for (const QByteArray& raw : alternates.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'"'))
                continue; // quoted entries stay with git's own recursive reading
            places.objectFolders.append(QDir::cleanPath(base.absoluteFilePath(line)));
        }
    }
    places.objectFolders.removeDuplicates();
    return places;
}

// Length of one whole `merge-tree --stdin -z --name-only` answer at the front of `data`:
// status, tree, the conflicted paths, then an empty field. -1 while incomplete.
qsizetype mergeAnswerLength(const QByteArray& data) {
    qsizetype at = 0;
    for (int field = 0;; ++field) {
        const qsizetype nul = data.indexOf('\0', at);
        if (nul < 0)
            return -1;
        if (field >= 2 && nul == at)
            return nul + 1;
        at = nul + 1;
    }
}

QStringList nulFields(const QByteArray& data) {
    QStringList fields;
    for (const QByteArray& field : data.split('\0')) {
        if (!field.isEmpty())
            fields.append(QString::fromUtf8(field));
    }
    return fields;
}

struct GitVersion {
    int major = 0;
    int minor = 0;
};

// On a busy disk, deleting the few hundred loose objects of a preview can take longer than
// the merges that wrote them; the forecast does not wait for it. One thread, so that cleanups
// never take the pool the rebases run on; it is waited for when the program ends.
struct CleanupPool : QThreadPool {
    CleanupPool() { setMaxThreadCount(1); }
};
Q_GLOBAL_STATIC(CleanupPool, cleanupPool)

std::optional<GitVersion> gitVersion(const QString& program) {
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--version")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("git version (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match =
        pattern.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!match.hasMatch())
        return std::nullopt;
    return GitVersion{match.captured(1).toInt(), match.captured(2).toInt()};
}
} // namespace

// One long-lived git process answering one request line at a time: asked and waited for, or
// sent ahead and answered together.
class PreviewGit::Stream {
public:
    Stream(const QString& program, const QStringList& args, const QString& cwd,
           const QMap<QString, QString>& env, bool background) {
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setWorkingDirectory(cwd);
        QProcessEnvironment environment = GitRunner::inheritedEnvironment();
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            environment.insert(it.key(), it.value());
#ifdef Q_OS_LINUX
        // git frees zlib's buffers after every object it reads or writes, and glibc gives that
        // memory back to the system each time only to take it again for the next object: page
        // faults that cost more than the object on some machines. A long-lived process keeps it.
        const QString keep = QStringLiteral("glibc.malloc.trim_threshold=67108864");
        const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
        environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                           tunables.isEmpty() ? keep : tunables + QLatin1Char(':') + keep);
#endif
        m_process.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
        // Background work: the window and the user's own programs go first.
        if (background)
            m_process.setChildProcessModifier([] { setpriority(PRIO_PROCESS, 0, 10); });
#else
        Q_UNUSED(background)
#endif
        m_process.start();
    }
    ~Stream() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

    // Waits for git to have started, the first time only: requests sent meanwhile wait in
    // the pipe.
    bool started() {
        if (!m_started)
            m_started = m_process.waitForStarted(-1);
        return *m_started;
    }

    // The answer to `request`, or none when git kept its first answer back (see
    // firstAnswerWaitMs). Throws when git ended or the preview was cancelled.
    std::optional<QByteArray> ask(const QByteArray& request,
                                  qsizetype (*answerLength)(const QByteArray&),
                                  const std::function<bool()>& cancelled) {
        m_process.write(request);
        int waited = 0;
        for (;;) {
            m_buffer += m_process.readAllStandardOutput();
            if (const qsizetype length = answerLength(m_buffer); length >= 0) {
                QByteArray answer = m_buffer.left(length);
                m_buffer.remove(0, length);
                m_answered = true;
                if (m_unwanted > 0) {
                    --m_unwanted;
                    continue;
                }
                return answer;
            }
            if (cancelled && cancelled())
                throw PreviewCancelled();
            if (m_process.state() == QProcess::NotRunning)
                throw PreviewUnavailable(QStringLiteral("git stopped during the preview: ") +
                                         QString::fromUtf8(m_process.readAllStandardError()));
            if (!m_answered && waited >= firstAnswerWaitMs)
                return std::nullopt;
            m_process.waitForReadyRead(pollMs);
            waited += pollMs;
        }
    }

    // Hands git a request without waiting for its answer: answers() takes it later, or with
    // `unwanted` the next ask() passes over it.
    void send(const QByteArray& request, bool unwanted = false) {
        m_process.write(request);
        m_process.waitForBytesWritten(0);
        m_unwanted += unwanted ? 1 : 0;
    }

    // Ends git's input: git ends once it has answered everything.
    void close() {
        m_process.closeWriteChannel();
    }

    // Waits for `lines` lines of answers to requests sent ahead (fewer when git ends first),
    // then ends git's input; the answers, and git's errors.
    std::pair<QByteArray, QByteArray> answers(qsizetype lines,
                                              const std::function<bool()>& cancelled) {
        for (;;) {
            m_buffer += m_process.readAllStandardOutput();
            if (m_buffer.count('\n') >= lines || m_process.state() == QProcess::NotRunning)
                break;
            if (cancelled && cancelled())
                throw PreviewCancelled();
            m_process.waitForReadyRead(pollMs);
        }
        close();
        return {std::exchange(m_buffer, {}) + m_process.readAllStandardOutput(),
                m_process.readAllStandardError()};
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
    std::optional<bool> m_started;
    bool m_answered = false;
    int m_unwanted = 0; // answers to requests sent ahead that nobody waits for
};

std::optional<QString> PreviewGit::unsupportedReason() {
    // One answer per executable: the preferences can name another git at any time.
    static QMutex mutex;
    static QMap<QString, std::optional<QString>> known;
    const QString program = GitPath::resolved();
    QMutexLocker lock(&mutex);
    if (auto it = known.constFind(program); it != known.cend())
        return *it;
    std::optional<QString> reason;
    const std::optional<GitVersion> version = gitVersion(program);
    if (!version)
        reason = QStringLiteral("No preview: could not tell which git this is.");
    else if (version->major < 2 || (version->major == 2 && version->minor < 38))
        reason = QStringLiteral("No preview: it needs git 2.38 or newer (this is %1.%2).")
                     .arg(version->major)
                     .arg(version->minor);
    known.insert(program, reason);
    return reason;
}

PreviewGit::PreviewGit(const QString& repoPath, std::function<bool()> cancelled, Writes writes)
    : m_cancelled(std::move(cancelled))
    , m_dir(QDir::tempPath() + QStringLiteral("/tavrick-preview-XXXXXX")) {
    if (!m_dir.isValid())
        throw PreviewUnavailable(QStringLiteral("No preview: no private temporary folder (") +
                                 m_dir.errorString() + QLatin1Char(')'));
    TemporaryFolders::claim(m_dir.path());
    m_objects = m_dir.filePath(QStringLiteral("objects"));
    if (!QDir().mkpath(m_objects))
        throw PreviewUnavailable(QStringLiteral("No preview: no private temporary folder"));
    m_env = {{QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0")},
             {QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0")},
             {QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("1")}};
    const bool background = writes == Writes::Private;
    if (background) {
        const Places places = locate(repoPath);
        m_topLevel = places.topLevel;
        QStringList alternates;
        for (const QString& folder : places.objectFolders)
            alternates.append(alternateEntry(folder));
        m_env.insert(QStringLiteral("GIT_OBJECT_DIRECTORY"), m_objects);
        m_env.insert(QStringLiteral("GIT_ALTERNATE_OBJECT_DIRECTORIES"),
                     alternates.join(pathListSeparator));
    } else {
        // The repository's own store takes the writes; the throwaway commits stay readable.
        m_topLevel = repoPath;
        m_env.insert(QStringLiteral("GIT_ALTERNATE_OBJECT_DIRECTORIES"), alternateEntry(m_objects));
    }

    const QString git = GitPath::resolved();
#ifdef Q_OS_LINUX
    // git 2.39 keeps merge-tree's answers in its output buffer while stdout is a pipe;
    // coreutils' stdbuf makes it write each one at once. Without it, a process per merge.
    if (const QString stdbuf = QStandardPaths::findExecutable(QStringLiteral("stdbuf"));
        !stdbuf.isEmpty()) {
        m_mergeStream =
            std::make_unique<Stream>(stdbuf,
                                     QStringList{QStringLiteral("-o0"), git} + mergeArgs() +
                                         QStringList{QStringLiteral("--stdin")},
                                     m_topLevel, m_env, background);
    }
#endif
    if (!background)
        startWriter(); // now, beside the first reads and merges
}

PreviewGit::~PreviewGit() {
    // The processes end before their private objects go.
    m_writeStream.reset();
    m_mergeStream.reset();
    m_dir.setAutoRemove(false);
    // A preview that ends while the program exits, after the pool has gone, cleans up itself.
    if (cleanupPool.isDestroyed())
        QDir(m_dir.path()).removeRecursively();
    else
        cleanupPool->start([path = m_dir.path()] { QDir(path).removeRecursively(); });
}

void PreviewGit::waitForCleanup() {
    if (!cleanupPool.isDestroyed())
        cleanupPool->waitForDone();
}

GitRunner::Result PreviewGit::run(const QStringList& args, const QString& input) const {
    return GitRunner(m_topLevel).runImpl(args, m_env, input);
}

GitRunner::RawResult PreviewGit::runWithIndex(const QStringList& args,
                                              const QByteArray& input) const {
    QMap<QString, QString> env = m_env;
    env.insert(QStringLiteral("GIT_INDEX_FILE"), m_dir.filePath(QStringLiteral("index")));
    return GitRunner(m_topLevel).runRaw(args, env, input);
}

QString PreviewGit::commitOnTree(const QString& tree, const QString& parent) {
    const QByteArray object = stored(previewCommitText.arg(tree, parent).toLatin1());
    const QString name = objectName(object, tree.size());
    if (m_throwaway.contains(name))
        return name;
    // A loose object of git's: what is stored, zlib-compressed, in a file named by its name.
    const QString folder = m_objects + QLatin1Char('/') + name.left(2);
    if (!QDir().mkpath(folder))
        throw PreviewUnavailable(QStringLiteral("No preview: cannot write ") + folder);
    writeFile(folder + QLatin1Char('/') + name.mid(2),
              qCompress(object, 1).mid(4)); // qCompress puts the size first
    m_throwaway.insert(name);
    return name;
}

QString PreviewGit::writeCommit(const QByteArray& object) {
    const QString name = objectName(stored(object), object.indexOf('\n') - 5); // "tree NAME\n"
    const QString path = m_dir.filePath(QStringLiteral("commit-%1").arg(m_unconfirmed.size()));
    writeFile(path, object);
    if (!m_writeStream)
        startWriter();
    if (!m_writeStream->started())
        throw PreviewUnavailable(QStringLiteral("Could not run git hash-object"));
    m_writeStream->send(QFile::encodeName(path) + '\n');
    m_unconfirmed.append(name);
    return name;
}

void PreviewGit::startWriter() {
    const QString git = GitPath::resolved();
    m_writeStream = std::make_unique<Stream>(git, hashArgs(), m_topLevel, m_env, false);
}

void PreviewGit::finish() {
    // Both end on their own once their input is closed; neither is waited for.
    if (m_mergeStream)
        m_mergeStream->close();
    if (m_unconfirmed.isEmpty())
        return;
    const auto [answers, errors] = m_writeStream->answers(m_unconfirmed.size(), m_cancelled);
    QStringList written;
    for (const QByteArray& line : answers.split('\n')) {
        if (!line.isEmpty())
            written.append(QString::fromLatin1(line));
    }
    if (written != m_unconfirmed)
        throw PreviewUnavailable(
            QStringLiteral("git hash-object did not store the commits as they were written. ") +
            QString::fromUtf8(errors).trimmed());
}

void PreviewGit::warmUp(const QString& commit) {
    if (m_mergeStream)
        m_mergeStream->send((commit + QLatin1Char(' ') + commit + QLatin1Char('\n')).toUtf8(),
                            true);
}

PreviewGit::Merge PreviewGit::merge(const QString& ours, const QString& theirs) {
    if (m_mergeStream && !m_mergeStream->started())
        m_mergeStream.reset();
    if (m_mergeStream) {
        if (const std::optional<QByteArray> answer =
                m_mergeStream->ask((ours + QLatin1Char(' ') + theirs + QLatin1Char('\n')).toUtf8(),
                                   mergeAnswerLength, m_cancelled)) {
            QStringList fields = nulFields(*answer);
            if (fields.size() < 2)
                throw PreviewUnavailable(QStringLiteral("git merge-tree gave no tree"));
            Merge merge;
            merge.clean = fields.takeFirst() == QLatin1String("1");
            merge.tree = fields.takeFirst();
            merge.conflicts = fields;
            return merge;
        }
        m_mergeStream.reset();
    }
    return mergeOneShot(ours, theirs);
}

PreviewGit::Merge PreviewGit::mergeOneShot(const QString& ours, const QString& theirs) {
    if (m_cancelled && m_cancelled())
        throw PreviewCancelled();
    const GitRunner::Result result = run(mergeArgs() + QStringList{ours, theirs});
    QStringList fields = result.standardOutput.split(QChar(0), Qt::SkipEmptyParts);
    if ((result.exitCode != 0 && result.exitCode != 1) || fields.isEmpty())
        throw PreviewUnavailable(QStringLiteral("git merge-tree: ") +
                                 result.standardError.trimmed());
    Merge merge;
    merge.clean = result.exitCode == 0;
    merge.tree = fields.takeFirst();
    merge.conflicts = fields;
    return merge;
}
