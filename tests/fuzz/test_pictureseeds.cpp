// Replays the seeds and stored reproducers of the picture fuzz targets (our RLA, CEL, Targa, PCX,
// SGI, BMP and plain PBM readers, the icon directory check, the routing of a file to its reader,
// a picture's colour profile) through the targets' invariant checks.
#include "pictureinvariants.h"
#include "profileinvariants.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(PictureFuzzSeeds, EverySeedKeepsTheReadersRules)
{
    const struct {
        const char* target;
        std::string (*check)(const QByteArray&);
    } targets[] = {
        { "rla", &fuzzcheck::CheckRlaBytes },
        { "cel", &fuzzcheck::CheckCelBytes },
        { "tga", &fuzzcheck::CheckTgaBytes },
        { "pcx", &fuzzcheck::CheckPcxBytes },
        { "sgi", &fuzzcheck::CheckSgiBytes },
        { "bmp", &fuzzcheck::CheckBmpBytes },
        { "pbm", &fuzzcheck::CheckPbmBytes },
        { "ico", &fuzzcheck::CheckIcoBytes },
        { "routing", &fuzzcheck::CheckRoutingBytes },
        { "iccprofile", &fuzzcheck::CheckProfileBytes },
    };
    for (const auto& t : targets)
        for (const char* folder : { "seeds", "regressions" }) {
            const QDir dir(QStringLiteral(KELVORA_SOURCE_DIR "/fuzz/%1/%2")
                               .arg(QLatin1String(folder), QLatin1String(t.target)));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                SCOPED_TRACE(dir.filePath(name).toStdString());
                QFile file(dir.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(t.check(file.readAll()), std::string());
            }
        }
}

TEST(PictureFuzzSeeds, SeedsOfOwnReadersLoad)
{
    for (const char* seed : { "rla/rgb_runs.dat", "rla/grey_matte.dat", "cel/six_bit.dat" }) {
        SCOPED_TRACE(seed);
        QFile file(QStringLiteral(KELVORA_SOURCE_DIR "/fuzz/seeds/") + QLatin1String(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const ReaderOutcome r
            = QByteArray(seed).startsWith("rla") ? ReadRla(bytes) : ReadCel(bytes);
        EXPECT_EQ(r.status, ReaderOutcome::Status::Ok) << r.reason.toStdString();
        EXPECT_TRUE(r.reason.isEmpty()) << r.reason.toStdString();
    }
}
