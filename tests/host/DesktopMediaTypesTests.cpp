// The desktop entry offers the command for exactly the file types the engine reads whose picture the
// program shows: its list, written by the catalogue generator, is held here to the program's own code.
#include <graphics/FileIcon.h>
#include <graphics/ImageCodec.h>
#include <graphics/RawCodec.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string commandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    if (!pipe) return output;
    char buffer[4096];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, count);
    return output;
}

std::string lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the program shows a picture of a file so named: the image source's pictures, the raw
// renderer's camera files, the player's movies.
bool showsPicture(const std::string& extension) {
    const std::string name = "/nowhere/photo." + extension;
    return graphics::hasReadableImageFileType(name) || graphics::isRawFileName(name) ||
           graphics::fileKindOf(name) == graphics::FileKind::movie;
}

} // namespace

TEST(DesktopMediaTypes, theEntryOffersEveryTypeTheEngineReadsAndTheProgramShowsAndNoOther) {
    // shared-mime-info's own database, as the generator reads it: the merged globs2 also holds the
    // names other installed packages add, which would make the list depend on the machine.
    std::ifstream database("/usr/share/mime/packages/freedesktop.org.xml");
    if (!database) GTEST_SKIP() << "no shared MIME database here";
    std::stringstream read;
    read << database.rdbuf();
    const std::string text = read.str();
    // The desktop's MIME type of each extension: the one of the highest weight, the first between equals.
    std::map<std::string, std::pair<int, std::string>> byExtension;
    auto attribute = [&](std::size_t tag, std::size_t end,
                         const std::string& name) -> std::optional<std::string> {
        const std::size_t at = text.find(" " + name + "=\"", tag);
        if (at == std::string::npos || at > end) return std::nullopt;
        const std::size_t from = at + name.size() + 3;
        return text.substr(from, text.find('"', from) - from);
    };
    std::string mime;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        if (text.compare(at, 11, "<mime-type ") == 0) {
            mime = attribute(at, end, "type").value_or("");
        } else if (text.compare(at, 6, "<glob ") == 0) {
            const std::string pattern = attribute(at, end, "pattern").value_or("");
            const int weight = std::stoi(attribute(at, end, "weight").value_or("50"));
            if (pattern.rfind("*.", 0) != 0) continue;
            const std::string extension = lower(pattern.substr(2));
            if (extension.find_first_of("*?[") != std::string::npos) continue;
            auto found = byExtension.find(extension);
            if (found == byExtension.end() || found->second.first < weight)
                byExtension[extension] = {weight, mime};
        }
    }
    ASSERT_FALSE(byExtension.empty()) << "the MIME database names no extension";
    const std::string listed = commandOutput("exiftool -listf");
    ASSERT_NE(listed.find("Supported file extensions"), std::string::npos) << "the engine lists nothing";
    std::set<std::string> expected;
    std::istringstream words(listed.substr(listed.find('\n') + 1));
    for (std::string word; words >> word;) {
        const std::string extension = lower(word);
        auto found = byExtension.find(extension);
        if (!showsPicture(extension) || found == byExtension.end()) continue;
        const std::string& type = found->second.second;
        if (type.rfind("image/", 0) == 0 || type.rfind("video/", 0) == 0) expected.insert(type);
    }

    std::ifstream file(std::string(VL_SOURCE_DIR) + "/host/desktop/media-types.txt");
    ASSERT_TRUE(file);
    std::set<std::string> offered;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#') offered.insert(line);
    EXPECT_EQ(offered, expected) << "run tools/generate_tag_catalogue.py";
    // Among them the new picture types, and none the program cannot show.
    for (const char* mime :
         {"image/heif", "image/webp", "image/jxl", "image/jp2", "image/vnd.adobe.photoshop"})
        EXPECT_TRUE(offered.count(mime)) << mime;
    for (const char* mime : {"image/svg+xml", "image/x-eps", "image/vnd.djvu", "video/x-ms-wmv"})
        EXPECT_FALSE(offered.count(mime)) << mime;
}
