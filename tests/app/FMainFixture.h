// The main window's logic over the scripted window layer and engine, in a temporary home.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FakeEngine.h"
#include "FakeWindow.h"
#include "app/main/FMain.h"
#include "platform/TestDir.h"

namespace sorvel {

namespace fs = std::filesystem;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const TAppCommand kArchiveCommands[] = {actCloseArchive, actAddSingleFile, actAddMultipleFiles, actExtractFiles,
                                        actDeleteFiles};

class FMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.ProgramDir = dir.Path() + "/bin/";
        env.ProgramPath = env.ProgramDir + "sorvel";
        env.ConfigHome = dir.Path() + "/config/";
        env.DataHome = dir.Path() + "/data/";
        env.CacheHome = dir.Path() + "/cache/";
        env.SystemTempDir = dir.Path() + "/tmp/";
        fs::create_directories(env.ProgramDir);
    }

    TFMain& Start(std::vector<std::string> args = {}) {
        env.Arguments = std::move(args);
        auto e = std::make_unique<test::TFakeEngine>(disk);
        engine = e.get();
        main = std::make_unique<TFMain>(window, std::move(e), env);
        main->StartUp();
        // The commands' tests look at every item at once; the folder view has tests of its own.
        main->SetFlatView(true);
        return *main;
    }

    // Expects the state No archive or Archive open, in the main window and in the window layer alike.
    void ExpectArchiveOpen(bool open) {
        for (TAppCommand c : {actNewArchive, actOpenArchive, actExit}) {
            EXPECT_TRUE(main->CommandEnabled(c)) << CommandInfo(c).Name;
            EXPECT_TRUE(window.Enabled[c]) << CommandInfo(c).Name;
        }
        for (TAppCommand c : kArchiveCommands) {
            EXPECT_EQ(main->CommandEnabled(c), open) << CommandInfo(c).Name;
            EXPECT_EQ(window.Enabled[c], open) << CommandInfo(c).Name;
        }
        EXPECT_EQ(window.AcceptsDrops, open);
    }
    // An open archive that must not be changed: everything but the commands that would change it is offered,
    // and those say why (a note with Reason in it).
    void ExpectUnchangeableArchive(const std::string& Reason) {
        for (TAppCommand c : kArchiveCommands) {
            const bool changes = c == actAddSingleFile || c == actAddMultipleFiles || c == actDeleteFiles;
            EXPECT_EQ(main->CommandEnabled(c), !changes) << CommandInfo(c).Name;
            EXPECT_EQ(window.Enabled[c], !changes) << CommandInfo(c).Name;
            if (changes) {
                EXPECT_NE(window.Notes[c].find(Reason), std::string::npos) << window.Notes[c];
            }
        }
    }

    std::string NewArchive(const std::string& name, const std::string& password, const char* compression = "ZIP",
                           const char* crypto = "Rijndael 256") {
        TNewArchiveData d;
        d.FileName = dir / name;
        d.Password = password;
        d.PasswordRepeat = password;
        d.CompressionAlgorithm = compression;
        d.EncryptionAlgorithm = crypto;
        window.NewArchiveAnswers.push_back(d);
        main->Run(actNewArchive);
        return d.FileName;
    }

    test::TTestDir dir;
    TAppEnvironment env;
    test::TFakeDisk disk;
    test::TFakeWindow window;
    test::TFakeEngine* engine = nullptr;
    std::unique_ptr<TFMain> main;
};

}  // namespace sorvel
