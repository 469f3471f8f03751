#pragma once
// A document written beside its final name as NAME.part and put in place in one step once it is
// whole, so a failed or interrupted print never leaves a broken file where a good one was, and
// the unfinished part goes when the job is ended from outside. Names are bytes as the system
// gives them: no round trip through text that could change them.
#include <QByteArray>
#include <QList>
#include <QString>

enum class OutputRefusal {
    None,
    NotAFile, // a folder, a device, a pipe, a link to nowhere: never replaced
    Unwritable, // the folder is missing, unreachable or read-only, or the name is too long
};

class OutputFile
{
public:
    OutputFile() = default;
    ~OutputFile(); // an unfinished part is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Resolves Path once, as the system opens it: the folder through its links and "..", an
    // existing name through its link to the file it names. The check, the part file and the
    // rename all use this one resolved path. A file there is replaced when the job succeeds.
    OutputRefusal Resolve(const QByteArray& path, QString* error);
    // For prints that never replace an earlier one: Folder/Stem.pdf, else Stem-2.pdf,
    // Stem-3.pdf, ..., the first that does not exist yet (looked at again when put in place).
    OutputRefusal ResolveNew(const QByteArray& folder, const QByteArray& stem, QString* error);
    // The first of Inputs that is the output's very file (same device and inode after
    // following links), or empty.
    QByteArray SameFileAmong(const QList<QByteArray>& inputs) const;

    // Creates the part file beside the target; one left by a killed job is replaced. It is
    // open for reading too, so that its content can be checked before it is put in place.
    bool OpenPart(QString* error);
    int PartFd() const { return m_fd; }
    // A path through which other code (Qt's PDF writer) opens exactly the part file made here.
    QString PartAccessPath() const;
    // Writes the part to disk and puts it in place; the part is removed when that fails.
    bool Commit(QString* error);
    // Removes the part.
    void Discard();

    QByteArray Path() const; // the resolved target
    QString DisplayPath() const; // the same, for messages

private:
    OutputRefusal Fail(OutputRefusal why, const QString& reason, QString* error) const;
    QByteArray PartPath() const;
    bool PutInPlace(QString* error);

    QByteArray m_given; // the path as asked, for messages
    QByteArray m_folder; // resolved, without a trailing '/'
    QByteArray m_name;
    QByteArray m_stem; // set by ResolveNew: the target must be a new file
    int m_fd = -1;
    int m_signalTicket = -1;
};

// True when the file behind Fd is a whole PDF: it ends with "%%EOF" after a "startxref" whose
// offset lies inside the file at the cross-reference section. Qt's PDF writer does not report
// failed writes (a full disk, a file size limit); a file cut short fails here.
bool PdfFileComplete(int fd);
// Whether Path is an existing file with content that is not a PDF (a photo, a letter): such a
// file is never replaced by a print. A missing or empty file is none.
bool HoldsOtherThanPdf(const QByteArray& path);
