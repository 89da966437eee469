/*
 * Checks base64 in both directions, including the malformed text the decoder must refuse.
 */
#include <foundation/Data.h>

#include <gtest/gtest.h>

using foundation::Data;

TEST(Data, Base64RoundTripsAndRejectsBadText) {
    // Lengths 0 to 4 meet each padding case: none for 0 and 3 bytes, two signs for 1 and 4, one
    // for 2.
    for (const Data& data : {Data{}, Data{0}, Data{0xFF, 0xFE}, Data{1, 2, 3}, Data{'M', 'a', 'n', 'y'}})
        EXPECT_EQ(foundation::base64Decoded(foundation::base64Encoded(data)), data);
    EXPECT_EQ(foundation::base64Encoded(foundation::dataFromString("Ma")), "TWE=");
    for (const char* bad : {"TWE", "TW=E", "T===", "TWE=TWE=", "TW E", "TWE*"})
        EXPECT_EQ(foundation::base64Decoded(bad), std::nullopt) << bad;
}
