// The file list's filter and sort over 10,000 files whose editors hold their tags in memory (goal: each
// under 50 ms).
#include <VelloranForPhotos/files/MetadataFileList.h>
#include <VelloranForPhotos/kit/MetadataFileFilter.h>
#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <ledgerine/engine/FileMetadata.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagStorage.h>

#include <tagwright/TagItem.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Times selecting and sorting in a MetadataFileList filled with generated entries. The entries are
// built once, on the first call of files(), and shared by the benchmarks, while filterRun and
// sortRun each make a list of their own from them. The small functions after those two choose a
// filter or a tag name and hand it on. The list is put back to its starting state with the timer
// paused, so the reported time covers the select or sort call and, for filters, counting the
// selection.
constexpr int fileCount = 10000;

ledgerine::EngineTag tag(const char* group, const char* name, std::string value) {
    ledgerine::EngineTag made;
    made.group = group;
    made.name = name;
    made.raw = ledgerine::EngineValue::single(value);
    made.display = made.raw;
    return made;
}

// A photo's usual tags, values varying from file to file.
std::vector<velloran::MetadataFileList::Entry> makeFiles() {
    // The fixed seed repeats the same sequence of draws from run to run. The files share this one
    // generator, so adding or removing a draw changes the values of everything made after it.
    std::mt19937 random(7);
    const char* makes[] = {"Canon", "Nikon", "Sony", "Fujifilm"};
    std::vector<velloran::MetadataFileList::Entry> entries;
    for (int i = 0; i < fileCount; ++i) {
        // The number has six digits: a remainder of 423456 gives IMG_523456.jpg. Nothing rules out
        // two files drawing the same name.
        const std::string name = "IMG_" + std::to_string(100000 + random() % 900000) + ".jpg";
        ledgerine::FileMetadata metadata;
        // The ranges decide how many files tie on a value. ISO is one of 64 multiples of 100, from
        // 100 to 6400. The date has month 01 to 09 and day 10 to 19 with a fixed time, so draws
        // leaving 4 and 7 give 2024:05:17 10:00:00, one of 90 dates.
        metadata.tags = {
            tag("System", "FileName", name),
            tag("System", "Directory", "/photos/2024"),
            tag("IFD0", "Make", makes[random() % 4]),
            tag("IFD0", "Model", "Model " + std::to_string(random() % 40)),
            tag("IFD0", "Artist", "Photographer " + std::to_string(random() % 12)),
            tag("IFD0", "Software", "Firmware 1." + std::to_string(random() % 9)),
            tag("ExifIFD", "ISO", std::to_string(100 * (1 + random() % 64))),
            tag("ExifIFD", "ExposureTime", "1/" + std::to_string(30 + random() % 4000)),
            tag("ExifIFD", "FNumber", std::to_string(1 + random() % 22)),
            tag("ExifIFD", "FocalLength", std::to_string(10 + random() % 600)),
            tag("ExifIFD", "DateTimeOriginal",
                "2024:0" + std::to_string(1 + random() % 9) + ":1" + std::to_string(random() % 10) +
                    " 10:00:00"),
            tag("ExifIFD", "LensModel", "Lens " + std::to_string(random() % 30)),
            tag("IPTC", "City", "City " + std::to_string(random() % 200)),
            tag("IPTC", "Country-PrimaryLocationName", "Country " + std::to_string(random() % 50)),
            tag("IPTC", "Keywords", "sea, sky, harbour"),
            tag("XMP-dc", "Title", "Title of photo " + std::to_string(i)),
            tag("XMP-dc", "Description",
                "A longer description of what photo " + std::to_string(i) + " shows"),
            tag("XMP-dc", "Creator", "Creator " + std::to_string(random() % 12)),
            tag("XMP-photoshop", "Headline", "Headline " + std::to_string(random() % 100)),
            tag("XMP-xmp", "Rating", std::to_string(random() % 6)),
        };
        // The path is just a label built from the name; no file is created there, and the tags
        // come from the metadata above.
        auto editor =
            foundation::make<ledgerine::TagEditor>(ledgerine::TagStorageSource("/photos/2024/" + name),
                                                   ledgerine::TagStorage::fromMetadata(metadata));
        entries.push_back({false, velloran::MetadataFile::make(editor)});
    }
    return entries;
}

const std::vector<velloran::MetadataFileList::Entry>& files() {
    static const auto entries = makeFiles();
    return entries;
}

void filterRun(benchmark::State& state, velloran::MetadataFileFilter filter) {
    auto list = foundation::make<velloran::MetadataFileList>();
    list->setFileEntries(files());
    std::size_t selected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, later passes would start from the selection left by the pass before.
        list->deselectAllFiles();
        state.ResumeTiming();
        list->selectWithFilter(filter);
        selected = list->selection().count();
    }
    state.counters["files"] = fileCount;
    state.counters["selected"] = static_cast<double>(selected);
}

// The worst case of a tag value search: a word no value holds, so every value of every file is read.
void filterByTagValueWords(benchmark::State& state) {
    velloran::MetadataFileFilter filter;
    filter.tagValueConstraint =
        velloran::MetadataFileFilter::StringConstraint::contains("nowhere to be found");
    filterRun(state, filter);
}

void filterByTagValuePattern(benchmark::State& state) {
    velloran::MetadataFileFilter filter;
    // LensModel runs from Lens 0 to Lens 29, so Lens 10 to Lens 19 fit the pattern, about a third
    // of the files. Lens 1 does not, as a second digit is required.
    filter.tagValueConstraint = velloran::MetadataFileFilter::StringConstraint::matches("^Lens 1[0-9]$");
    filterRun(state, filter);
}

void filterByNameAndGps(benchmark::State& state) {
    velloran::MetadataFileFilter filter;
    // The generated names look like IMG_523456.jpg, so the result depends on how contains treats
    // letter case and a space where the name has an underscore.
    filter.filenameConstraint = velloran::MetadataFileFilter::StringConstraint::contains("img 5");
    filter.gpsValueConstraint = velloran::MetadataFileFilter::GpsValueConstraint::without;
    filterRun(state, filter);
}

void sortRun(benchmark::State& state, const char* tagName) {
    // The tag name must be one that fromRawValue knows, because its result is dereferenced
    // directly.
    const velloran::MetadataFileSort sort(*tagwright::TagName::fromRawValue(tagName),
                                          velloran::MetadataFileSort::SortOrder::ascending);
    auto list = foundation::make<velloran::MetadataFileList>();
    // A copy, because the shared entries are const and must keep their order for the other
    // benchmarks.
    auto shuffled = files();
    std::mt19937 random(11);
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // Refilling the list gives each pass unsorted input; otherwise passes after the first
        // would sort a list already in order.
        list->setFileEntries(shuffled);
        state.ResumeTiming();
        list->sortFiles(sort);
    }
    state.counters["files"] = fileCount;
}

void sortByNumber(benchmark::State& state) {
    // About 156 files share each ISO value. The values are unpadded text, so comparing them as
    // text would put 1600 before 400.
    sortRun(state, "EXIF:ISO");
}

void sortByDate(benchmark::State& state) {
    sortRun(state, "EXIF:DateTimeOriginal");
}

void sortByFileName(benchmark::State& state) {
    sortRun(state, "File:FileName");
}

} // namespace

// Each repetition calls the function again from its top, with a new list but the same shared
// entries, and the report shows the statistics over the five instead of single runs.
BENCHMARK(filterByTagValueWords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(filterByTagValuePattern)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(filterByNameAndGps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(sortByNumber)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(sortByDate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(sortByFileName)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
