// The setting of the extraction tests: an archive written record by record, an engine opened on it that
// extracts below a target directory, and the failures it reports.
#pragma once
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/NativeArchiveWriter.h"

namespace sorvel::test {

struct TReportedFailure {
    std::string FileName;
    int NativeError;
    std::string Message;
};

class ExtractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetBaseDir(out);
        // Two threads whatever the machine: the next items are decoded ahead while a file is written, and
        // every test here holds for that path (ExtractPrefetchTest compares it with one thread).
        engine.SetThreads(2);
        engine.SetFileMasks({"*.*"});
        engine.OnProcessFileFailure = [this](TBaseArchiver&, const std::string& name, TDZVProcessOperation,
                                              int nativeError, int, const std::string& message, TDZVAction& action) {
            failures.push_back({name, nativeError, message});
            action = fxaIgnore;
        };
    }

    // Writes the archive and opens it.
    TWrittenArchive Open(const std::vector<TTestItem>& items) {
        engine.CloseArchive();
        TWrittenArchive written = WriteNativeArchive(archive, items);
        engine.SetFileName(archive);
        engine.OpenArchive();
        return written;
    }

    // The names below root, relative and sorted, directories with a trailing "/".
    static std::vector<std::string> Tree(const std::string& root) {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
            std::string rel = e.path().lexically_relative(root).string();
            if (e.is_directory() && !e.is_symlink()) rel += "/";
            names.push_back(rel);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static mode_t Permissions(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    static time_t ModificationTime(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mtime;
    }

    TTestDir dir;
    std::string archive = dir / "a.kvx";
    std::string out = dir / "out";
    TDidoZovuvora engine;
    std::vector<TReportedFailure> failures;
};

}  // namespace sorvel::test
