// What the command says when the engine cannot read a file: the engine's own cause on standard error,
// what could be read in the table, and an exit status that is not 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

struct EngineCommandRun {
    int status{-1};
    std::string output;
    std::string errors;
};

EngineCommandRun runOnFile(const std::string& file) {
    const std::string folder = VL_TEST_TMP "/command-engine";
    std::filesystem::create_directories(folder);
    const std::string errors = folder + "/errors.txt";
    std::string command = "XDG_CONFIG_HOME='" + folder + "/config' XDG_DATA_HOME='" + folder +
                          "/data' timeout 60 '" VL_HOST_COMMAND "' '" + file + "' 2>'" + errors + "'";
    EngineCommandRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), count);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream stream(errors);
    result.errors.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return result;
}

} // namespace

TEST(CommandEngine, saysWhyAFileCouldNotBeReadAndStillShowsWhatWasRead) {
    const std::string folder = VL_TEST_TMP "/command-engine/files";
    std::filesystem::create_directories(folder);
    // A TIFF header whose first directory lies past the end of the file.
    const std::string damaged = folder + "/damaged.tif";
    std::ofstream(damaged, std::ios::binary) << std::string("II*\0\xff\xff\xff\x7f", 8);

    const EngineCommandRun bad = runOnFile(damaged);
    EXPECT_EQ(bad.status, 1) << bad.output << bad.errors;
    EXPECT_NE(bad.errors.find("File format error"), std::string::npos) << bad.errors;
    EXPECT_NE(bad.output.find("File Name: damaged.tif"), std::string::npos)
        << "the file's own rows are shown: " << bad.output;

    const EngineCommandRun notAFile = runOnFile(folder);
    EXPECT_EQ(notAFile.status, 1);
    EXPECT_NE(notAFile.errors.find("The item is not a regular file"), std::string::npos) << notAFile.errors;
    EXPECT_NE(notAFile.errors.find("a folder"), std::string::npos) << notAFile.errors;
}
