/*
 * Writes an output file under a temporary name beside its destination and gives it the final name
 * only when it is complete. Resolve or ResolveNew picks the destination, OpenPart creates the
 * part, the writer fills it through PartAccessPath, and Commit syncs it and puts it in place.
 * Discard, also run by the destructor, drops a part that was not committed. The open descriptor
 * and the signal ticket mark a part as pending, and the part's path is derived from the chosen
 * name, so that name must not change while one is pending. The two free functions at the end
 * inspect PDF files by their bytes.
 */
#include "core/print/outputfile.h"

#include "core/base/removeonsignal.h"
#include "core/base/systemerror.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kNameMax = NAME_MAX; // bytes of one path component (255 on Linux)
constexpr int kMaxNumbered = 9999;

QString Text(const QByteArray& bytes)
{
    return QFile::decodeName(bytes);
}

QString SystemReason(int error)
{
    return SystemErrorText(error);
}

QByteArray Join(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// On failure errno is still realpath's, which Resolve reads for its message. Path and resolved may
// be the same array, because path is not used after the assignment.
bool RealPath(const QByteArray& path, QByteArray& resolved)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return false;
    resolved = QByteArray(real);
    std::free(real);
    return true;
}

// Device and inode together identify a file, so two hard links to it compare equal although their
// paths differ.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

OutputFile::~OutputFile()
{
    Discard();
}

// Returns its first argument so that callers can refuse in one statement. The message names
// m_given, which is why Resolve sets that before its first check.
OutputRefusal OutputFile::Fail(OutputRefusal why, const QString& reason, QString* error) const
{
    if (error)
        *error = QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(Text(m_given), reason);
    return why;
}

OutputRefusal OutputFile::Resolve(const QByteArray& path, QString* error)
{
    // Comes first because Discard finds the part through m_folder and m_name, which change below.
    Discard();
    m_given = path;
    m_stem.clear();
    // "a.pdf" gives the folder ".", "/a.pdf" gives "/", and "/x/a.pdf" gives "/x". A path ending
    // in a slash leaves an empty name and is refused.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
    QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return Fail(OutputRefusal::NotAFile, QStringLiteral("der Name ist ein Ordner"), error);
    // The limit counts bytes, not characters: an umlaut in UTF-8 takes two.
    if (name.size() > kNameMax)
        return Fail(OutputRefusal::Unwritable,
            QStringLiteral("der Dateiname ist länger als %1 Bytes").arg(kNameMax), error);
    QByteArray real;
    if (!RealPath(folder, real)) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            return Fail(OutputRefusal::Unwritable,
                QStringLiteral("der Ordner %1 fehlt").arg(Text(folder)), error);
        return Fail(OutputRefusal::Unwritable,
            QStringLiteral("der Ordner %1 ist nicht erreichbar (%2)")
                .arg(Text(folder), SystemReason(e)),
            error);
    }
    QByteArray full = Join(real, name);
    struct stat st = {}, link = {};
    // lstat looks at the name itself and stat at what it leads to, so a link whose target is gone
    // passes the first and fails the second. A name that does not exist yet is accepted.
    if (::lstat(full.constData(), &link) == 0) {
        if (::stat(full.constData(), &st) != 0)
            return Fail(OutputRefusal::NotAFile,
                QStringLiteral("der Name ist ein Verweis, der ins Leere zeigt"), error);
        if (!S_ISREG(st.st_mode))
            return Fail(OutputRefusal::NotAFile,
                QStringLiteral("der Name ist keine gewöhnliche Datei (ein Ordner, ein Gerät oder "
                               "eine Pipe)"),
                error);
        // A link is followed: the file it names is replaced, the link stays.
        if (S_ISLNK(link.st_mode) && RealPath(full, full)) {
            // Folder and name now become those of the link's target, so the part is created beside
            // the real file and a rename there stays within one folder.
            const qsizetype s = full.lastIndexOf('/');
            real = s == 0 ? QByteArray("/") : full.left(s);
            name = full.mid(s + 1);
        }
    } else if (errno != ENOENT) {
        return Fail(OutputRefusal::NotAFile, SystemReason(errno), error);
    }
    // Write permission is needed on the folder, because the part is created and renamed there; an
    // existing file's own mode is not asked.
    if (::access(real.constData(), W_OK) != 0)
        return Fail(OutputRefusal::Unwritable,
            QStringLiteral("der Ordner %1 ist schreibgeschützt").arg(Text(real)), error);
    // Stored only once every check has passed; a refusal leaves the earlier folder and name.
    m_folder = real;
    m_name = name;
    return OutputRefusal::None;
}

OutputRefusal OutputFile::ResolveNew(
    const QByteArray& folder, const QByteArray& stem, QString* error)
{
    // The stem "Foto" tries Foto.pdf, then Foto-2.pdf, up to Foto-9999.pdf.
    for (int k = 1; k <= kMaxNumbered; ++k) {
        const QByteArray name
            = k == 1 ? stem + ".pdf" : stem + '-' + QByteArray::number(k) + ".pdf";
        const OutputRefusal r = Resolve(Join(folder, name), error);
        // A folder that is missing or write-protected would refuse the later numbers too, so the
        // search stops. NotAFile concerns this one name and moves on to the next.
        if (r == OutputRefusal::Unwritable)
            return r;
        struct stat st = {};
        // Resolve also accepts an existing regular file, which could be replaced; here only a name
        // that lstat does not find counts as free.
        if (r == OutputRefusal::None && ::lstat(Path().constData(), &st) != 0 && errno == ENOENT) {
            // Set after Resolve, which clears it. A non-empty stem tells PutInPlace not to replace
            // anything.
            m_stem = stem;
            return r;
        }
    }
    m_given = Join(folder, stem + ".pdf");
    return Fail(
        OutputRefusal::Unwritable, QStringLiteral("alle nummerierten Namen sind vergeben"), error);
}

// Returns the first input, as given, that is the same file as the output, whether through a link
// or another spelling. Empty when the output does not exist yet; inputs that stat cannot reach are
// skipped.
QByteArray OutputFile::SameFileAmong(const QList<QByteArray>& inputs) const
{
    struct stat out = {};
    if (m_name.isEmpty() || ::stat(Path().constData(), &out) != 0)
        return {};
    for (const QByteArray& input : inputs) {
        struct stat in = {};
        if (::stat(input.constData(), &in) == 0 && SameFile(in, out))
            return input;
    }
    return {};
}

QByteArray OutputFile::Path() const
{
    return m_name.isEmpty() ? QByteArray() : Join(m_folder, m_name);
}

QString OutputFile::DisplayPath() const
{
    return Text(Path());
}

QByteArray OutputFile::PartPath() const
{
    // NAME.part must itself be a valid name: a long name gives up its end instead.
    const QByteArray part = m_name.size() + 5 <= kNameMax ? m_name : m_name.left(kNameMax - 5);
    // A name of 250 bytes becomes exactly 255 with the suffix; one of 253 is first cut to 250.
    return Join(m_folder, part + ".part");
}

bool OutputFile::OpenPart(QString* error)
{
    Discard();
    if (m_name.isEmpty()) {
        Fail(OutputRefusal::Unwritable, QStringLiteral("kein Dateiname"), error);
        return false;
    }
    const QByteArray part = PartPath();
    // A name that exists is a part left by a killed job, or a link someone placed there: it is
    // removed, not followed, and the new part is created afresh.
    ::unlink(part.constData());
    // O_EXCL makes the call fail if the name has come back since the unlink, instead of opening
    // what is there.
    m_fd = ::open(part.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        Fail(OutputRefusal::Unwritable, SystemReason(errno), error);
        return false;
    }
    m_signalTicket = RemoveOnSignal(part);
    return true;
}

QString OutputFile::PartAccessPath() const
{
    if (m_fd < 0)
        return {};
    // The /proc path leads to the open file itself, whatever its name means by now. It works only
    // in this process and while m_fd is open.
    if (::access("/proc/self/fd", X_OK) == 0)
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    return Text(PartPath());
}

bool OutputFile::PutInPlace(QString* error)
{
    // Taken before the loop, since ResolveNew may change m_name and PartPath would then give
    // another name.
    const QByteArray part = PartPath();
    if (m_stem.isEmpty()) {
        if (::rename(part.constData(), Path().constData()) == 0)
            return true;
        Fail(OutputRefusal::Unwritable, SystemReason(errno), error);
        return false;
    }
    // Never over an earlier print: a name taken since it was chosen moves on to the next one.
    const QByteArray folder = m_folder, stem = m_stem;
    // Folder and stem are copies because Resolve clears m_stem, and a reference to it would turn
    // empty during the search.
    for (int tries = 0; tries < 100; ++tries) {
        // link fails with EEXIST when the name is taken, where rename would silently replace the
        // file.
        if (::link(part.constData(), Path().constData()) == 0) {
            ::unlink(part.constData());
            return true;
        }
        if (errno != EEXIST) {
            // A file system without hard links: the name was free a moment ago.
            struct stat st = {};
            if (::lstat(Path().constData(), &st) != 0
                && ::rename(part.constData(), Path().constData()) == 0)
                return true;
            Fail(OutputRefusal::Unwritable, SystemReason(errno), error);
            return false;
        }
        const int fd = m_fd, ticket = m_signalTicket;
        m_fd = -1; // ResolveNew must not discard the part it is looking for a name for
        m_signalTicket = -1;
        const OutputRefusal r = ResolveNew(folder, stem, error);
        m_fd = fd;
        m_signalTicket = ticket;
        if (r != OutputRefusal::None)
            return false;
    }
    Fail(OutputRefusal::Unwritable, QStringLiteral("kein freier Name"), error);
    return false;
}

bool OutputFile::Commit(QString* error)
{
    if (m_fd < 0) {
        Fail(OutputRefusal::Unwritable, QStringLiteral("die Datei wurde nicht begonnen"), error);
        return false;
    }
    // Every byte on disk before the name changes: a full disk shows here, not later.
    bool ok = ::fsync(m_fd) == 0;
    // Saved now because close may overwrite errno; the first error is the one reported.
    int e = errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    m_fd = -1;
    if (!ok) {
        Fail(OutputRefusal::Unwritable, SystemReason(e), error);
        Discard();
        return false;
    }
    // Kept for the unlink below: after a failed search for a free name, PartPath may no longer
    // lead to this part.
    const QByteArray part = PartPath();
    if (!PutInPlace(error)) {
        ::unlink(part.constData());
        ForgetOnSignal(m_signalTicket);
        m_signalTicket = -1;
        return false;
    }
    // The ticket is given up only after the part has its final name, so until then a signal still
    // finds it registered.
    ForgetOnSignal(m_signalTicket);
    m_signalTicket = -1;
    return true;
}

void OutputFile::Discard()
{
    // Nothing is pending before OpenPart or after Commit, so a second call or the destructor does
    // no harm to a finished file.
    if (m_fd < 0 && m_signalTicket < 0)
        return;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ::unlink(PartPath().constData());
    ForgetOnSignal(m_signalTicket);
    m_signalTicket = -1;
}

// Checks the end of the file, then follows its pointer. A tail of "startxref", "1234", "%%EOF" on
// three lines gives offset 1234, which must lie inside the file and lead to "xref" or a digit.
// Only white space may follow the last %%EOF, so a file with other bytes after it is not complete.
bool PdfFileComplete(int fd)
{
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size < 32)
        return false;
    const off_t tailSize = std::min<off_t>(st.st_size, 1024);
    QByteArray tail(qsizetype(tailSize), '\0');
    if (::pread(fd, tail.data(), std::size_t(tailSize), st.st_size - tailSize) != tailSize)
        return false;
    const qsizetype eof = tail.lastIndexOf("%%EOF");
    const qsizetype start = tail.lastIndexOf("startxref");
    if (eof < 0 || start < 0 || start > eof || !tail.mid(eof + 5).trimmed().isEmpty())
        return false;
    bool ok = false;
    const qint64 offset = tail.mid(start + 9, eof - start - 9).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= st.st_size)
        return false;
    char head[4] = {};
    if (::pread(fd, head, sizeof head, off_t(offset)) != qint64(sizeof head))
        return false;
    // A cross-reference table, or a cross-reference stream object ("12 0 obj").
    return std::memcmp(head, "xref", 4) == 0 || (head[0] >= '0' && head[0] <= '9');
}

bool HoldsOtherThanPdf(const QByteArray& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    char head[5] = {};
    ssize_t got;
    do
        got = ::pread(fd, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    // An empty or unreadable file gives false. One with 1 to 4 bytes gives true, being too short
    // for the PDF signature.
    return got > 0 && (got < ssize_t(sizeof head) || std::memcmp(head, "%PDF-", sizeof head) != 0);
}
