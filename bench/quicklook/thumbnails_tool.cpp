// A whole-process thumbnail run, for timing against other tools on the same files.
//   velloran-thumbnails --make DIR COUNT       writes COUNT photos of 4000 x 3000 (12 MP) as JPEGs
//   velloran-thumbnails OUTDIR FILE...         a thumbnail of each file at 800 px (400 points at
//                                              scale 2, the grid's size), written as a JPEG
// Thumbnails are made as the file grid makes them: the Quick Look generator, 8 at a time.
#include <quicklook/ThumbnailGenerationRequest.h>
#include <quicklook/ThumbnailGenerator.h>
#include <quicklook/ThumbnailRepresentation.h>

#include <foundation/OperationQueue.h>
#include <foundation/URL.h>

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

int makePhotos(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    std::mt19937 random(42);
    for (int index = 0; index < count; ++index) {
        // Smooth light with grain, as a photo has, so that the files are of a camera's size.
        graphics::Bitmap bitmap(4000, 3000);
        int hue = index * 37;
        for (int y = 0; y < bitmap.height; ++y) {
            auto* row = bitmap.pixel(0, y);
            for (int x = 0; x < bitmap.width; ++x) {
                int grain = int(random() % 24);
                row[x * 4] = std::uint8_t((x / 16 + hue + grain) & 0xFF);
                row[x * 4 + 1] = std::uint8_t((y / 12 + grain) & 0xFF);
                row[x * 4 + 2] = std::uint8_t(((x + y) / 28 + hue / 2 + grain) & 0xFF);
                row[x * 4 + 3] = 255;
            }
        }
        char name[64];
        std::snprintf(name, sizeof name, "/photo-%03d.jpg", index);
        graphics::writeImageData(folder + name, graphics::encodeJPEG(bitmap, 0.9));
    }
    return 0;
}

int makeThumbnails(const std::string& output, const std::vector<std::string>& files) {
    std::filesystem::create_directories(output);
    auto queue = foundation::make<foundation::OperationQueue>();
    queue->setQualityOfService(foundation::QualityOfService::userInitiated);
    queue->setMaxConcurrentOperationCount(8);
    std::atomic<int> failures{0};
    for (const auto& file : files) {
        queue->addOperation([&failures, file, output] {
            auto request = foundation::make<quicklook::ThumbnailGenerationRequest>(
                foundation::URL::fileURL(file), graphics::Size{400, 400}, 2.0,
                quicklook::representationTypes::thumbnail);
            std::optional<foundation::Error> error;
            auto representation = quicklook::ThumbnailGenerator::makeRepresentation(*request, error);
            if (!representation || !representation->cgImage().bitmap()) {
                ++failures;
                return;
            }
            auto name = std::filesystem::path(file).stem().string() + ".jpg";
            graphics::writeImageData(output + "/" + name,
                                     graphics::encodeJPEG(*representation->cgImage().bitmap(), 0.75));
        });
    }
    if (!queue->waitUntilAllOperationsAreFinished(3600)) return 3;
    if (failures) std::fprintf(stderr, "%d files gave no thumbnail\n", failures.load());
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == "--make")
        return makePhotos(arguments[1], std::stoi(arguments[2]));
    if (arguments.size() >= 2 && arguments[0] != "--make")
        return makeThumbnails(arguments[0], {arguments.begin() + 1, arguments.end()});
    std::fprintf(stderr,
                 "usage: velloran-thumbnails --make DIR COUNT | velloran-thumbnails OUTDIR FILE...\n");
    return 2;
}
