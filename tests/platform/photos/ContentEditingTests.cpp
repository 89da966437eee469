#include <photos/AdjustmentData.h>
#include <photos/ContentEditingController.h>
#include <photos/ContentEditingInput.h>
#include <photos/ContentEditingOutput.h>

#include <foundation/Error.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>

using foundation::make;
using photos::AdjustmentData;
using photos::AssetMediaType;
using photos::ContentEditingInput;
using photos::ContentEditingOutput;

TEST(ContentEditingInput, keepsWhatTheHostGaveForAPhotoAndForAVideo) {
    graphics::Bitmap pixels(4, 2);
    ContentEditingInput::Contents photo;
    photo.mediaType = AssetMediaType::image;
    photo.uniformTypeIdentifier = "public.jpeg";
    photo.fullSizeImageURL = foundation::URL::fileURL("/photos/IMG_0001.JPG", false);
    photo.fullSizeImageOrientation = 6;
    photo.displaySizeImage = graphics::Image(pixels);
    auto input = make<ContentEditingInput>(photo);
    EXPECT_EQ(input->mediaType(), AssetMediaType::image);
    EXPECT_EQ(input->fullSizeImageURL()->path(), "/photos/IMG_0001.JPG");
    EXPECT_EQ(input->fullSizeImageOrientation(), 6);
    EXPECT_FALSE(input->audiovisualURL());
    ASSERT_TRUE(input->displaySizeImage());
    EXPECT_EQ(input->displaySizeImage()->size(), (graphics::Size{4, 2}));

    ContentEditingInput::Contents video;
    video.mediaType = AssetMediaType::video;
    video.audiovisualURL = foundation::URL::fileURL("/photos/IMG_0002.MOV", false);
    auto movie = make<ContentEditingInput>(video);
    EXPECT_FALSE(movie->fullSizeImageURL());
    EXPECT_EQ(movie->audiovisualURL()->lastPathComponent(), "IMG_0002.MOV");
    EXPECT_FALSE(movie->adjustmentData());
}

TEST(AdjustmentData, codesAsJsonAndRefusesDataThatIsNotBase64) {
    AdjustmentData adjustment{"org.example.editor", "1.2", foundation::dataFromString("crop:0.5")};
    nlohmann::json json = adjustment;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"formatIdentifier":"org.example.editor","formatVersion":"1.2",
                                              "data":"Y3JvcDowLjU="})"));
    EXPECT_EQ(json.get<AdjustmentData>(), adjustment);
    json["data"] = "not base64!";
    EXPECT_THROW(json.get<AdjustmentData>(), foundation::Error);
}

TEST(ContentEditingOutput, rendersToAFreshTemporaryFileOfTheInputsKind) {
    ContentEditingInput::Contents video;
    video.mediaType = AssetMediaType::video;
    auto movie = make<ContentEditingInput>(video);
    auto first = make<ContentEditingOutput>(movie);
    auto second = make<ContentEditingOutput>(movie);
    EXPECT_EQ(first->input(), movie);
    EXPECT_EQ(first->renderedContentURL().pathExtension(), "mov");
    EXPECT_NE(first->renderedContentURL(), second->renderedContentURL());
    EXPECT_EQ(std::filesystem::path(first->renderedContentURL().path()).parent_path(),
              std::filesystem::temp_directory_path());
    EXPECT_FALSE(first->renderedContentURL().fileExists());

    ContentEditingInput::Contents photo;
    photo.mediaType = AssetMediaType::image;
    auto output = make<ContentEditingOutput>(make<ContentEditingInput>(photo));
    EXPECT_EQ(output->renderedContentURL().pathExtension(), "jpeg");
    output->setAdjustmentData(AdjustmentData{"id", "1", {}});
    EXPECT_EQ(output->adjustmentData()->formatIdentifier, "id");
}
