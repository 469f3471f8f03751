// Replays every fuzz seed and every stored reproducer of an earlier finding through the same
// invariant checks the fuzz targets run, one test case per file, so that the normal and the
// sanitizer builds keep them passing without a fuzzer.
#include "invariants.h"
#include "unitinvariants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace
{

struct SeedFile {
    std::string target; // "calibration", "tokenizer" or "unitentries"
    std::string folder; // "seeds" or "regressions"
    QString path;
};

void PrintTo(const SeedFile& file, std::ostream* os)
{
    *os << file.path.toStdString();
}

std::vector<SeedFile> SeedFiles(const std::string& target)
{
    std::vector<SeedFile> files;
    for (const char* folder : { "seeds", "regressions" }) {
        const QDir dir(QStringLiteral(KELVORA_SOURCE_DIR "/fuzz/%1/%2")
                           .arg(QLatin1String(folder), QString::fromStdString(target)));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files.push_back({ target, folder, dir.filePath(name) });
    }
    return files;
}

std::vector<SeedFile> AllSeedFiles()
{
    std::vector<SeedFile> all = SeedFiles("calibration");
    for (const char* target : { "tokenizer", "unitentries" })
        for (SeedFile& f : SeedFiles(target))
            all.push_back(f);
    return all;
}

// Test names allow letters, digits and '_' only.
std::string CaseName(const ::testing::TestParamInfo<SeedFile>& info)
{
    const QFileInfo file(info.param.path);
    std::string name
        = info.param.target + "_" + info.param.folder + "_" + file.completeBaseName().toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class FuzzSeed : public ::testing::TestWithParam<SeedFile>
{
};

} // namespace

TEST_P(FuzzSeed, HoldsTheFuzzTargetsInvariants)
{
    QFile f(GetParam().path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << GetParam().path.toStdString();
    const QByteArray bytes = f.readAll();
    const std::string& target = GetParam().target;
    const std::string problem = target == "calibration" ? fuzzcheck::CheckTableBytes(bytes)
        : target == "tokenizer"                         ? fuzzcheck::CheckTokenizerBytes(bytes)
                                                        : fuzzcheck::CheckUnitEntriesBytes(bytes);
    EXPECT_EQ(problem, "") << GetParam().path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replay, FuzzSeed, ::testing::ValuesIn(AllSeedFiles()), CaseName);

TEST(FuzzSeeds, EachTargetHasSeeds)
{
    EXPECT_FALSE(SeedFiles("calibration").empty());
    EXPECT_FALSE(SeedFiles("tokenizer").empty());
}
