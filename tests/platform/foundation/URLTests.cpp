/*
 * Exercises file URLs as values: splitting and joining paths, equality and hashing, conversion to
 * and from percent-encoded strings, and the shortening of home paths to a tilde. Most checks work
 * on path text alone; the directory test uses a real temporary folder, and the home test changes
 * the process environment and puts it back.
 */
#include <foundation/URL.h>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unordered_set>

using foundation::URL;

TEST(URL, PathComponentsAndExtensions) {
    URL url = URL::fileURL("/Users/me/Pictures/IMG_0001.tar.gz", false);
    EXPECT_EQ(url.lastPathComponent(), "IMG_0001.tar.gz");
    EXPECT_EQ(url.pathExtension(), "gz");
    EXPECT_EQ(url.deletingPathExtension().path(), "/Users/me/Pictures/IMG_0001.tar");
    // Only the last extension is removed: IMG_0001.tar.gz becomes IMG_0001.tar, and adding jpg
    // gives IMG_0001.tar.jpg.
    EXPECT_EQ(url.deletingPathExtension().appendingPathExtension("jpg").lastPathComponent(),
              "IMG_0001.tar.jpg");
    EXPECT_EQ(url.deletingLastPathComponent().path(), "/Users/me/Pictures");
    EXPECT_TRUE(url.deletingLastPathComponent().hasDirectoryPath());
    EXPECT_EQ(url.deletingLastPathComponent().appendingPathComponent("b.jpg").path(),
              "/Users/me/Pictures/b.jpg");

    // A leading dot marks a hidden name and not an extension, and a trailing dot leaves an empty
    // one.
    EXPECT_EQ(URL::fileURL("/a/.profile", false).pathExtension(), "");
    EXPECT_EQ(URL::fileURL("/a/name.", false).pathExtension(), "");
    EXPECT_EQ(URL::fileURL("/", true).lastPathComponent(), "/");
    EXPECT_EQ(URL::fileURL("/a", false).deletingLastPathComponent().path(), "/");
    // Repeated slashes collapse and the trailing one is dropped from the path.
    EXPECT_EQ(URL::fileURL("//a///b/", true).path(), "/a/b");
}

TEST(URL, EqualityAndHashUseTheStandardizedPath) {
    URL a = URL::fileURL("/a/b/../c/./d.jpg", false);
    URL b = URL::fileURL("/a/c/d.jpg", false);
    EXPECT_EQ(a, b);
    // Equal URLs must hash alike, or the set below could keep both spellings.
    EXPECT_EQ(std::hash<URL>()(a), std::hash<URL>()(b));
    EXPECT_NE(a, URL::fileURL("/a/c/e.jpg", false));
    std::unordered_set<URL> set{a, b};
    EXPECT_EQ(set.size(), 1u);
}

TEST(URL, AbsoluteStringRoundTripsThroughPercentEncoding) {
    URL url = URL::fileURL("/tmp/My Photo #1%.jpg", false);
    // Space, # and % become %20, %23 and %25. A bare # would start a fragment, and a bare % would
    // look like an escape.
    EXPECT_EQ(url.absoluteString(), "file:///tmp/My%20Photo%20%231%25.jpg");
    EXPECT_EQ(URL::fromString(url.absoluteString()), url);
    EXPECT_EQ(URL::fromString("file://localhost/tmp/x")->path(), "/tmp/x");
    // Refused in turn: another scheme, a remote host, an escape cut short, an encoded zero byte
    // and a missing path.
    for (const char* bad : {"http://example.com/x", "file://host/x", "file:///a%2", "file:///a%00b", "file:"})
        EXPECT_EQ(URL::fromString(bad), std::nullopt) << bad;
}

TEST(URL, DirectoryTestAsksTheFileSystem) {
    TempFolder folder;
    // No directory flag is passed, and the folder on disk makes this a directory URL.
    URL dir = URL::fileURL(folder.path());
    EXPECT_TRUE(dir.hasDirectoryPath());
    EXPECT_TRUE(dir.isDirectory());
    URL missing = dir.appendingPathComponent("missing.txt");
    EXPECT_FALSE(missing.fileExists());
    EXPECT_FALSE(missing.isDirectory());
}

TEST(URL, HomeAbbreviation) {
    const char* saved = std::getenv("HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    std::string savedHome = saved ? saved : "";
    ::setenv("HOME", "/home/me", 1);
    EXPECT_EQ(foundation::abbreviatingWithTildeInPath("/home/me/Pictures/a.jpg"), "~/Pictures/a.jpg");
    EXPECT_EQ(foundation::abbreviatingWithTildeInPath("/home/me"), "~");
    // The home prefix must end at a component boundary; "/home/meadow" merely begins with the same
    // letters.
    EXPECT_EQ(foundation::abbreviatingWithTildeInPath("/home/meadow/a.jpg"), "/home/meadow/a.jpg");
    EXPECT_EQ(foundation::abbreviatingWithTildeInPath("/srv/a.jpg"), "/srv/a.jpg");
    EXPECT_EQ(foundation::expandingTildeInPath("~/x"), "/home/me/x");
    // HOME is shared by the whole process, so a variable that was unset must be unset again, not
    // left empty.
    if (saved)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}
