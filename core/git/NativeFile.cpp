/*
 * Reads, writes and inspects working-tree files by the exact bytes of their names. On Unix each
 * function turns the path back into bytes with GitText::encode. It then calls lstat, open, read,
 * write and close directly, putting any failure into the caller's error string through strerror.
 * On other platforms the same three functions use QFileInfo and QFile on the name as it is.
 */
#include "NativeFile.h"

#ifdef Q_OS_UNIX
#include "GitText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFile>
#include <QFileInfo>
#endif

#ifdef Q_OS_UNIX
NativeFile::Type NativeFile::type(const QString& path) {
    struct stat info {};
    // lstat is used rather than stat so a link is reported as itself. Any failure, not only a
    // missing entry, counts as Missing.
    if (::lstat(GitText::encode(path).constData(), &info) != 0)
        return Type::Missing;
    return S_ISLNK(info.st_mode) ? Type::SymbolicLink : Type::Other;
}

std::optional<QByteArray> NativeFile::read(const QString& path, QString& error) {
    // O_NOFOLLOW makes the open fail on a symbolic link in the last component, and O_NONBLOCK
    // keeps the open of a FIFO from blocking.
    const int fd =
        ::open(GitText::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    QByteArray content;
    char buffer[65536];
    // Reads to the end of the file in 64 KiB chunks. An interrupted read is retried; any other
    // error closes the descriptor and discards what was read.
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            content.append(buffer, count);
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

bool NativeFile::write(const QString& path, const QByteArray& content, QString& error) {
    // Without O_EXCL an existing file is truncated in place and keeps its mode. The 0666 mode,
    // less the umask, applies only when the file is new.
    const int fd = ::open(GitText::encode(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype done = 0;
    // write may take only part of the buffer, so the loop resumes from done until every byte is
    // out; an interrupted call is retried.
    while (done < content.size()) {
        const ssize_t count =
            ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += count;
    }
    // close can report a write error that was held back, so its result decides success too.
    if (::close(fd) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}
#else
// Elsewhere file names are Unicode: every name git lists is valid text.
NativeFile::Type NativeFile::type(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink())
        return Type::SymbolicLink;
    return info.exists() ? Type::Other : Type::Missing;
}

std::optional<QByteArray> NativeFile::read(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

bool NativeFile::write(const QString& path, const QByteArray& content, QString& error) {
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}
#endif
