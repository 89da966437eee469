/*
 * Renders a header and five sample content rows to a PNG, then reads the file back and checks its
 * format and pixel size. Each cell is measured, filled and laid out, then placed in a row view at
 * a running y offset, and all rows go into one flipped container that is drawn at twice the scale.
 * The look isn't compared with a reference picture.
 */
#include <VelloranForPhotos/kit/ContentHeaderTableCellView.h>
#include <VelloranForPhotos/kit/ContentTableRowView.h>
#include <VelloranForPhotos/kit/ContentValueTableCellView.h>

#include <appkit/View.h>

#include <graphics/Bitmap.h>
#include <graphics/CairoContext.h>
#include <graphics/Color.h>
#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using foundation::make;
using foundation::Ref;
using graphics::Rect;
using velloran::ContentValue;
using velloran::ContentValueTableCellView;

namespace {

// Flipped, so that y grows downwards and rows placed at rising offsets run from top to bottom. The
// constructor is protected, so instances come from make.
class FlippedView : public appkit::View {
    VL_OBJECT(FlippedView, appkit::View)
public:
    bool isFlipped() const override { return true; }

protected:
    explicit FlippedView(const Rect& frame) : View(frame) {}
};

// The rows vary the item (text, action, words) as well as the subtitle, notes and mode. The local
// variable make hides foundation::make in this function, so the factory can't be called by its
// short name here.
std::vector<ContentValue> sampleRows() {
    ContentValue make("Make");
    make.subtitle = "EXIF";
    make.item = ContentValue::text("Canon");
    ContentValue edited("Date Time Original");
    edited.mode = ContentValue::Mode::edited;
    edited.notes = "The date the shutter was pressed.";
    edited.item = ContentValue::text("2024:05:01 10:30:00+02:00");
    ContentValue placeholder("Artist");
    placeholder.mode = ContentValue::Mode{ContentValue::Mode::secondary, ContentValue::Mode::italic};
    placeholder.item = ContentValue::text("No value");
    ContentValue action("Offset Time");
    action.item = ContentValue::action("Shift", "Add 2 hours to every date and time of the file");
    ContentValue words("Keywords");
    words.item = ContentValue::words("3 keywords",
                                     {"sea", "sky", "harbour", "lighthouse", "boats at dawn", "Brittany"});
    return {make, edited, placeholder, action, words};
}

} // namespace

TEST(ContentTableSnapshot, rendersStackedContentRowsToAPicture) {
    // A person can open the file to see the rows as the tag table shows them.
    const double width = 560;
    std::vector<Ref<appkit::View>> rows;
    double y = 0;
    auto header = make<velloran::ContentHeaderTableCellView>(Rect(0, 0, width, 32));
    header->awakeFromNib();
    header->setObjectValue(std::string("Camera"));
    auto headerRow = make<velloran::ContentTableRowView>(Rect(0, y, width, 32));
    headerRow->setHeader(true);
    headerRow->addSubview(header);
    header->layoutSubtreeIfNeeded();
    rows.push_back(headerRow);
    y += 32;
    int index = 0;
    for (const auto& value : sampleRows()) {
        // Measured before the cell is made, at the width the cell will get, because both the cell
        // and its row take this height as their frame.
        double height = ContentValueTableCellView::cellHeight(width, value);
        auto cell = make<ContentValueTableCellView>(Rect(0, 0, width, height));
        cell->awakeFromNib();
        cell->setObjectValue(value);
        cell->layoutSubtreeIfNeeded();
        auto row = make<velloran::ContentTableRowView>(Rect(0, y, width, height));
        row->addSubview(cell);
        // Only the second row, the edited one, is drawn selected and emphasized.
        row->setSelected(index == 1);
        row->setEmphasized(index == 1);
        rows.push_back(row);
        y += height;
        ++index;
    }
    // After the loop y is the sum of all the heights, so the container and the picture end at the
    // last row.
    auto table = make<FlippedView>(Rect(0, 0, width, y));
    for (const auto& row : rows)
        table->addSubview(row);

    // The top-left origin matches the flipped container, whose y also starts at the top.
    auto context =
        graphics::CairoContext::createImageSurface(width, y, 2, graphics::CairoContext::Origin::topLeft);
    context->clear(graphics::Color::windowBackgroundColor());
    table->displayHierarchy(*context);

    auto folder = std::filesystem::path(VL_TEST_TMP) / "ContentTableSnapshot";
    std::filesystem::create_directories(folder);
    auto path = folder / "content-rows.png";
    context->writePNG(path.string());

    // Reading from disk makes the checks cover what was written, not just what the context holds.
    auto data = graphics::readImageData(path.string());
    EXPECT_EQ(graphics::detectImageFormat(data), graphics::ImageFormat::png);
    auto decoded = graphics::decodeImage(data);
    EXPECT_EQ(decoded.width, static_cast<int>(width * 2));
    EXPECT_EQ(decoded.height, context->pixelHeight());
    // Row heights can be fractional, so rounding may move the pixel height by up to one from y *
    // 2. The width is whole: 560 * 2 = 1120.
    EXPECT_NEAR(decoded.height, y * 2, 1);
}
