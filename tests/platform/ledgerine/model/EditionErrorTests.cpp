/*
 * Compares the complete message of seven errors, each built from a code and whichever of file, tag
 * and detail apply, then reads the parts of one error back through its accessors.
 */
#include <ledgerine/model/EditionError.h>

#include <gtest/gtest.h>

namespace edition_error_tests {

using ledgerine::EditionError;
using Code = EditionError::Code;

// The texts a task's row shows, with the file first when there is one.
TEST(EditionError, composesTheCodesTextWithItsFileTagAndDetail) {
    // An empty argument drops out together with its separator: without a path the text starts at
    // the tag, and a code alone gives just its own sentence.
    const struct {
        EditionError error;
        const char* message;
    } cases[] = {
        {EditionError(Code::readOnlyFileLeft, "/p/a.jpg"),
         "/p/a.jpg: the file is read-only and is left as it is"},
        {EditionError(Code::tagNotWritable, {}, "IFD0:VendorThing"), "IFD0:VendorThing cannot be written"},
        {EditionError(Code::valueRefused, "/p/a.jpg", "EXIF:ISO", "abc is no number"),
         "/p/a.jpg: EXIF:ISO: abc is no number"},
        {EditionError(Code::entryInvalid, {}, "EXIF:Artist", "the pattern does not compile"),
         "EXIF:Artist: the pattern does not compile; its entry is skipped"},
        {EditionError(Code::valuesNotWritten, "/p/a.gif", "EXIF:Artist", "changed 0"),
         "/p/a.gif: EXIF:Artist not written (changed 0)"},
        {EditionError(Code::unknownSidecarType, {}, {}, "txt"), "Unknown sidecar type: txt"},
        {EditionError(Code::taskFailed), "The task failed"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.error.what(), c.message);
    // Index 2 is the valueRefused row, so a row inserted above it shifts these checks onto another
    // error.
    EXPECT_EQ(cases[2].error.code(), Code::valueRefused);
    EXPECT_EQ(cases[2].error.tag(), "EXIF:ISO");
    EXPECT_EQ(cases[2].error.path(), "/p/a.jpg");
}

} // namespace edition_error_tests
