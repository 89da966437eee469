// Three real photos, tagged by the engine and read back as the editor reads them: their file list
// filtered and sorted by real values, their comparison exported in the three formats (the rich text read
// by a real reader), and the comparison view drawn to a picture a person can open.
#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/files/MetadataProvider.h>
#include <VelloranForPhotos/files/comparison/TagComparatorSource.h>
#include <VelloranForPhotos/files/comparison/TagComparisonExporter.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableRowView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonTable.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableCellView.h>
#include <VelloranForPhotos/files/comparison/TagComparisonValueTableRowView.h>

#include "ComparisonFixtures.h"

#include <VelloranForPhotos/kit/MetadataFileFilter.h>
#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <platform/ledgerine/Fixtures.h>

#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/Window.h>

#include <foundation/FileManager.h>

#include <graphics/CairoContext.h>
#include <graphics/ImageCodec.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is passed on so that the child runs in the
// test's own environment.
extern char** environ;

namespace fs = std::filesystem;
using foundation::Ref;
using ledgerine::TagAssignment;
using velloran::MetadataFile;
using velloran::MetadataFileList;
using velloran::TagComparatorSource;
using velloran::TagComparisonTable;

namespace {

// The output of a command run without a shell, or none when it does not end within the limit.
std::optional<std::string> commandOutput(const std::vector<std::string>& arguments,
                                         double limitSeconds = 20) {
    // Index 0 is the end to read from, index 1 the end to write to.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's writing end, and the child drops the reading
    // end, which it doesn't need. Its error output isn't redirected.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    // posix_spawnp() wants non-const pointers, hence the cast. They point into the strings of
    // arguments, which outlive the call.
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument list must end with a null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own copy of the writing end. While that stays open, read() never
    // reports the end of the output, and the loop below would run until the deadline.
    close(pipeEnds[1]);
    // posix_spawnp() returns an error number directly. No child exists in this case, so only the
    // reading end is left to close.
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{pipeEnds[0], POLLIN, 0};
        // Waits at most 100 milliseconds at a time, so the deadline is checked again even when the
        // child prints nothing. An interrupted poll() just goes round once more.
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        // Zero means that no writer is left. A read error leaves the loop the same way, and the
        // exit status below then decides the result.
        if (got <= 0) {
            ended = true;
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    // A child that ran out of time is killed first, because waitpid() would otherwise wait for it
    // without a limit.
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    // Collects the child in either case, so it doesn't stay behind as a zombie.
    waitpid(child, &status, 0);
    // Output counts only after a normal exit with status 0. A program that can't be found may show
    // up here as exit status 127, and that gives nullopt too.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

std::string goldenText(const std::string& name) {
    return foundation::stringFromData(foundation::FileManager::contents(
        (fs::path(VL_SOURCE_DIR) / "tests/VelloranForPhotos/files/comparison/golden" / name).string()));
}

// What a host window does with a comparison: one label column and one per file, group rows spanning the
// table, heights from the cell classes.
class ComparisonTableController : public foundation::Object,
                                  public appkit::TableViewDataSource,
                                  public appkit::TableViewDelegate {
    VL_OBJECT(ComparisonTableController, foundation::Object)
public:
    // Both widths serve the columns in show() and the measuring in heightOfRow(). If the two
    // differed, rows would be measured for other line breaks than the cells have.
    static constexpr double labelWidth = 180;
    static constexpr double valueWidth = 220;

    const Ref<TagComparatorSource>& source() const { return m_source; }
    const Ref<appkit::TableView>& table() const { return m_table; }

    // The source is set first, because the number of columns and their titles come from it. The
    // old columns are then removed, so show() can be called again with another comparison.
    void show(Ref<const TagComparisonTable> comparison) {
        m_source->setSourceTable(std::move(comparison));
        m_table->setTableColumns({});
        for (std::size_t i = 0; i < m_source->numberOfColumns(); ++i) {
            // The identifier ends in the column's index, "0" for the labels and "1" for the first
            // file. That keeps it unique, so viewFor() can find the index again from the column.
            auto column = foundation::make<appkit::TableColumn>(
                i == 0 ? velloran::TagComparisonValueTableCellView::columnIdentifier() + "0"
                       : velloran::TagComparisonValueTableCellView::columnIdentifier() + std::to_string(i));
            column->setWidth(i == 0 ? labelWidth : valueWidth);
            column->setTitle(m_source->title(i));
            m_table->addTableColumn(column);
        }
        // Reloading comes last, when source and columns already agree.
        m_table->reloadData();
    }

    int numberOfRows(appkit::TableView&) override { return static_cast<int>(m_source->numberOfRows()); }
    bool isGroupRow(appkit::TableView&, int row) override {
        return std::holds_alternative<velloran::TagComparatorGroupName>(m_source->dataRow(row));
    }
    double heightOfRow(appkit::TableView&, int row) override {
        const auto& data = m_source->dataRow(row);
        // A group row needs one height only, since its title spans the table.
        if (const auto* name = std::get_if<velloran::TagComparatorGroupName>(&data))
            return velloran::TagComparisonGroupTableCellView::height(labelWidth, name->text());
        const auto& entry = std::get<velloran::TagComparatorGroupEntry>(data);
        // The tallest cell decides, labels included, so no column's text is cut off: heights of
        // 30, 47 and 8 give 47.
        double height = 0;
        for (std::size_t column = 0; column < m_source->numberOfColumns(); ++column)
            height = std::max(
                height, velloran::TagComparisonValueTableCellView::height(
                            column == 0 ? labelWidth : valueWidth, entry.search(column, m_source->search())));
        return height;
    }
    Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override {
        // Asks isGroupRow(), so the kind of row view always follows the same test as the row's
        // layout.
        if (isGroupRow(table, row)) return foundation::make<velloran::TagComparisonGroupTableRowView>();
        return foundation::make<velloran::TagComparisonValueTableRowView>();
    }
    Ref<appkit::View> viewFor(appkit::TableView&, const Ref<appkit::TableColumn>& column, int row) override {
        const auto& data = m_source->dataRow(row);
        // A group row returns here without looking at the column, so its cell is the same
        // whichever column is asked for.
        if (const auto* name = std::get_if<velloran::TagComparatorGroupName>(&data)) {
            auto cell =
                foundation::make<velloran::TagComparisonGroupTableCellView>(graphics::Rect(0, 0, 600, 38));
            cell->addComponentsToView();
            cell->setObjectValue(name->text());
            return cell;
        }
        // Index 0 is the label column and index n the n-th file, the same numbering that
        // heightOfRow() passes to search().
        const int index = m_table->column(column->identifier());
        auto cell = foundation::make<velloran::TagComparisonValueTableCellView>(
            graphics::Rect(0, 0, column->width(), 30));
        cell->addComponentsToView();
        // Takes the record from the same search() call that heightOfRow() measures, so the height
        // fits the text shown, search included.
        cell->setObjectValue(std::get<velloran::TagComparatorGroupEntry>(data).search(
            static_cast<std::size_t>(index), m_source->search()));
        return cell;
    }

protected:
    // The table starts 180 + 3 * 220 = 840 wide, which is room for the labels and three files.
    ComparisonTableController()
        : m_source(foundation::make<TagComparatorSource>()),
          m_table(
              foundation::make<appkit::TableView>(graphics::Rect(0, 0, labelWidth + 3 * valueWidth, 100))) {}
    // One object serves as both data source and delegate, so the table's questions about counts,
    // heights and views are all answered from m_source.
    void didInit() override {
        Object::didInit();
        m_table->setDataSource(selfRef());
        m_table->setDelegate(selfRef());
    }

private:
    Ref<TagComparatorSource> m_source;
    Ref<appkit::TableView> m_table;
};

// Gives each test a real engine and the steps from tagged photo to comparison: photo() writes a
// file, importThreePhotos() reads three of them back as the editor does, and compare() puts them
// side by side.
class TagComparisonIntegrationTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 2;
        m_engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        // photo() writes through m_engine directly, while code that isn't handed an engine can
        // reach the same one as the shared engine.
        ledgerine::setSharedEngine(m_engine);
    }
    void TearDown() override {
        // Tasks still waiting are run before the shared engine is taken away, so none of them
        // starts without it.
        ledgerine::TaskManager::shared().runNow();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // Every photo starts from the same image bytes, so the photos differ in their names and in the
    // tags written here.
    fs::path photo(const std::string& name, const std::vector<TagAssignment>& tags) {
        const fs::path path = testFolder() / "photos" / name;
        // The folder has to exist before the file is written, and making it again for the next
        // photo does no harm.
        fs::create_directories(path.parent_path());
        ledgerine::fixtures::writeFile(path, ledgerine::fixtures::bytes(ledgerine::fixtures::jpeg8x8));
        m_engine->write(path, tags);
        return path;
    }

    // The three photos as the editor imports them, in name order.
    std::vector<Ref<MetadataFile>> importThreePhotos() {
        using Form = TagAssignment::Form;
        // The tags leave gaps on purpose for the comparison: market.jpg has no City and
        // lighthouse.jpg no Description. One Description holds the characters that rich text must
        // escape, another a line break.
        const std::vector<fs::path> paths{
            photo("harbour.jpg",
                  {TagAssignment::set("IFD0", "Make", "Canon"),
                   TagAssignment::set("ExifIFD", "ISO", "800", Form::raw),
                   TagAssignment::set("IPTC", "City", "Brest"),
                   TagAssignment::set("XMP-dc", "Description", "Boats {at} dawn \\ caf\u00e9 \U0001F600")}),
            photo("lighthouse.jpg", {TagAssignment::set("IFD0", "Make", "Nikon"),
                                     TagAssignment::set("ExifIFD", "ISO", "100", Form::raw),
                                     TagAssignment::set("IPTC", "City", "Brest")}),
            photo("market.jpg", {TagAssignment::set("IFD0", "Make", "Canon"),
                                 TagAssignment::set("ExifIFD", "ISO", "1600", Form::raw),
                                 TagAssignment::set("XMP-dc", "Description", "Fish\nand bread")}),
        };
        std::vector<ledgerine::TagStorageSource> sources;
        for (const auto& path : paths)
            sources.emplace_back(path);
        auto task = foundation::make<ledgerine::ImportTagEditorsTask>(
            ledgerine::ImportTagEditorsTask::Settings(sources));
        ledgerine::TaskManager::shared().add(task);
        // Runs the task to its end here, so result() can be read just below.
        ledgerine::TaskManager::shared().runNow();
        std::vector<Ref<MetadataFile>> files;
        for (const auto& editor : task->result())
            files.push_back(MetadataFile::make(editor));
        // Sorting makes the indices reliable whatever order the import returns: 0 is harbour.jpg,
        // 1 lighthouse.jpg and 2 market.jpg.
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a->filename() < b->filename(); });
        return files;
    }

    // One provider per file, in the order given, so values[i] of an entry belongs to files[i].
    static Ref<TagComparisonTable> compare(const std::vector<Ref<MetadataFile>>& files) {
        TagComparisonTable::Providers providers;
        for (const auto& file : files)
            providers.push_back(
                foundation::make<velloran::MetadataProvider>(file->filename(), file->editor()->storage()));
        return foundation::make<TagComparisonTable>(providers);
    }

    // Only the groups whose tags the test wrote, so that the files' dates and sizes stay out.
    static Ref<TagComparisonTable> writtenGroups(const TagComparisonTable& table) {
        // Only IPTC and XMP-dc are kept. Make and ISO, although written by the test, sit in the
        // EXIF group and so don't reach the golden files.
        TagComparisonTable::Groups groups;
        for (const auto& group : table)
            if (group->name().text() == "IPTC" || group->name().text() == "XMP-dc") groups.push_back(group);
        // The titles are passed on unchanged, so the smaller table still has all its columns.
        return foundation::make<TagComparisonTable>(table.titles(), groups);
    }

    std::shared_ptr<ledgerine::ExifToolEngine> m_engine;
};

} // namespace

TEST_F(TagComparisonIntegrationTest, aFileListOfRealPhotosFiltersAndSortsByTheirTagValues) {
    const auto files = importThreePhotos();
    ASSERT_EQ(files.size(), 3u);
    auto list = foundation::make<MetadataFileList>();
    list->setFiles(files);

    // The expected order shows that values are compared as numbers: as text, "1600" would come
    // before "800".
    list->sortFiles(velloran::MetadataFileSort(*tagwright::TagName::fromRawValue("EXIF:ISO"),
                                               velloran::MetadataFileSort::SortOrder::ascending));
    EXPECT_EQ(list->files(), (MetadataFileList::Files{files[1], files[0], files[2]})); // 100, 800, 1600

    velloran::MetadataFileFilter canon;
    // The tag value is searched without regard to case, as "canon" finds the two photos with
    // "Canon".
    canon.tagValueConstraint = velloran::MetadataFileFilter::StringConstraint::contains("canon");
    list->selectWithFilter(canon);
    EXPECT_EQ(list->selectedFiles(), (MetadataFileList::Files{files[0], files[2]}));

    velloran::MetadataFileFilter named;
    // Both constraints must hold. The pattern lets lighthouse.jpg and market.jpg through, and both
    // are unedited, having just been imported.
    named.filenameConstraint = velloran::MetadataFileFilter::StringConstraint::matches("^(light|mark)");
    named.fileEditionConstraint = velloran::MetadataFileFilter::FileEditionConstraint::unedited;
    list->selectWithFilter(named);
    // The new filter replaces the selection: harbour.jpg, chosen by the filter before, is no
    // longer in it.
    EXPECT_EQ(list->selectedFiles(), (MetadataFileList::Files{files[1], files[2]}));
}

TEST_F(TagComparisonIntegrationTest, theComparisonOfThreePhotosExportsToEveryFormat) {
    const auto files = importThreePhotos();
    ASSERT_EQ(files.size(), 3u);
    const auto table = compare(files);
    EXPECT_EQ(table->titles(), (std::vector<std::string>{"harbour.jpg", "lighthouse.jpg", "market.jpg"}));
    ASSERT_GE(table->groupsCount(), 3u);
    // This group holds facts about the file itself, which the test didn't write. They are the
    // reason why writtenGroups() narrows the table before the export.
    EXPECT_EQ(table->group(0)->name().text(), "File");
    const auto exif =
        table->indexedGroups().find(velloran::TagComparatorGroupName(tagwright::TagStream("EXIF")));
    ASSERT_NE(exif, table->indexedGroups().end());
    const auto* make =
        exif->second->entry(velloran::TagComparatorGroupKey(*tagwright::TagName::fromRawValue("EXIF:Make")));
    // entry() returns a pointer, so the test must stop here if the tag is missing, before the
    // pointer is used.
    ASSERT_NE(make, nullptr);
    // isShared is true although the values are Canon, Nikon and Canon, so the flag doesn't mean
    // that the files agree.
    EXPECT_TRUE(make->isShared);
    EXPECT_EQ(make->values[2].string, "Canon");

    // The exporter gets the narrowed table, because golden files can match only output that is the
    // same on each run.
    const velloran::TagComparisonExporter exporter(writtenGroups(*table));
    const fs::path out = testFolder() / "export";
    // The exporter doesn't create folders, so this one has to be there first.
    fs::create_directories(out);
    for (auto format : velloran::TagComparisonExporter::allFormats) {
        const std::string name = "three-photos." + velloran::TagComparisonExporter::pathExtension(format);
        exporter.exportAs(format, foundation::URL::fileURL((out / name).string()));
        EXPECT_EQ(foundation::stringFromData(foundation::FileManager::contents((out / name).string())),
                  goldenText(name))
            << name;
    }

    // A real reader takes the rich text apart into its runs, with their faces, and the escaped text whole.
    const auto html = commandOutput({"unrtf", "--html", (out / "three-photos.rtf").string()});
    // Stops before html is dereferenced. The result is also empty when unrtf isn't installed, so
    // this test needs it on the PATH.
    ASSERT_TRUE(html) << "unrtf could not read the export";
    // Bold and regular faces must both arrive, and the braces and backslash must come back as
    // plain characters. The emoji U+1F600 appears as two numbers, 55357 and 56832, which are its
    // UTF-16 halves D83D and DE00. The line break inside a value becomes a <br>.
    for (const char* expected :
         {"<font face=\"Menlo-Bold\">", "<font face=\"Menlo-Regular\">", "font-size:15pt\"><b>IPTC<br>",
          "<b>City :</b>", "Boats {at} dawn \\ caf&eacute; &#55357;&#56832;", "Fish<br>", "and bread"})
        EXPECT_NE(html->find(expected), std::string::npos) << expected << "\n" << *html;
}

TEST_F(TagComparisonIntegrationTest, theComparisonViewDrawsThreePhotosToAPicture) {
    // A person can open the picture to see the comparison as its table shows it.
    const auto files = importThreePhotos();
    auto controller = foundation::make<ComparisonTableController>();
    controller->show(compare(files));
    const auto& table = controller->table();
    // Shown in a window tall enough for every row, whose rows the table tiles.
    auto window = foundation::make<appkit::Window>(graphics::Rect(0, 0, table->frame().width(), 20000),
                                                   appkit::windowStyle::titled);
    window->contentView()->addSubview(table);
    // Layout has to run before the rows are counted and drawn, since it is the step that gives
    // them their views.
    table->layoutSubtreeIfNeeded();
    ASSERT_GT(table->numberOfRows(), 5);
    // Every row must have a view, otherwise the picture would have gaps. This is what the very
    // tall window is for.
    ASSERT_EQ(table->rowsWithViews().size(), static_cast<std::size_t>(table->numberOfRows()));

    const auto size = table->frame().size;
    // The scale of 2 gives two pixels per point, so a table 840 wide makes a picture 1680 pixels
    // wide.
    auto context = graphics::CairoContext::createImageSurface(size.width, size.height, 2,
                                                              graphics::CairoContext::Origin::topLeft);
    // Filled before drawing, so that places the table leaves unpainted show the window's
    // background.
    context->clear(graphics::Color::windowBackgroundColor());
    table->displayHierarchy(*context);
    // A fixed folder outside testFolder(), so the picture is always found in the same place. The
    // next run writes over it.
    const fs::path folder = fs::path(VL_TEST_TMP) / "TagComparisonSnapshot";
    fs::create_directories(folder);
    const fs::path path = folder / "three-photos.png";
    context->writePNG(path.string());
    // Reads the file back from disk, so the test also covers that a complete, decodable PNG was
    // written.
    const auto decoded = graphics::decodeImage(graphics::readImageData(path.string()));
    EXPECT_EQ(decoded.width, static_cast<int>(size.width * 2));
    EXPECT_EQ(decoded.height, context->pixelHeight());
}
