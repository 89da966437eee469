// A shift of every date of a folder of photos by one hour, as a whole process, to time from outside beside
// one `exiftool "-AllDates+=1" DIR` over a copy of the same folder (bench/ledgerine/date_shift.sh):
//
//   DateShiftBench make DIR [COUNT]   writes COUNT small JPEGs with three EXIF dates into DIR (default 1,000)
//   DateShiftBench DIR [POOL] [WAIT]  reads every file of DIR, queues one edition task that shifts the three
//                                     dates of every file by one hour (one editDate each), runs it through
//                                     the task manager and exits; given WAIT (in milliseconds), it waits that
//                                     long between the read and the shift, as a user who opened the files
//                                     and then chose the shift
//
// The shift prints how many files it wrote and the task's errors, and exits 1 unless every file was read,
// shifted and written. Its last lines give the read and the shift apart ("read 0.41 s, shift 0.52 s; ..."):
// the shift is what the user waits for after Apply, and "shift processor" the processor time it took, in
// this process and in the engine's.
#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <platform/ledgerine/Fixtures.h>

#include <foundation/NotificationCenter.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ledgerine;

const std::vector<tagwright::TagName> dates{
    {"EXIF", "DateTimeOriginal"}, {"EXIF", "CreateDate"}, {"EXIF", "ModifyDate"}};

int make(const fs::path& folder, int count) {
    fs::create_directories(folder);
    const fs::path first = folder / "photo-0.jpg";
    fixtures::writeFile(first, fixtures::bytes(fixtures::jpeg8x8));
    ExifToolEngine::Options options;
    options.poolSize = 1;
    ExifToolEngine(options).write(first,
                                  {TagAssignment::set("IFD0", "Artist", "Ann"),
                                   TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02"),
                                   TagAssignment::set("ExifIFD", "CreateDate", "2021:06:05 14:03:02"),
                                   TagAssignment::set("IFD0", "ModifyDate", "2021:06:06 09:00:00"),
                                   TagAssignment::set("IPTC", "City", "Paris")});
    for (int index = 1; index < count; ++index)
        fs::copy_file(first, folder / ("photo-" + std::to_string(index) + ".jpg"),
                      fs::copy_options::overwrite_existing);
    std::printf("%d files in %s\n", count, folder.c_str());
    return 0;
}

double processorSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time of running processes (user and system), from the kernel's own accounting.
double processorSeconds(const std::vector<pid_t>& processes) {
    double seconds = 0;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const pid_t pid : processes) {
        std::ifstream stream("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        const size_t end = text.rfind(')');
        if (end == std::string::npos) continue;
        std::istringstream fields(text.substr(end + 2));
        std::string field;
        double user = 0, system = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14) user = std::stod(field);
            if (index == 15) system = std::stod(field);
        }
        seconds += (user + system) / ticks;
    }
    return seconds;
}

int shift(const fs::path& folder, size_t poolSize, std::chrono::milliseconds wait) {
    std::vector<TagStorageSource> sources;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".jpg") sources.emplace_back(entry.path());
    }
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.url < b.url; });

    ExifToolEngine::Options options;
    if (poolSize > 0) options.poolSize = poolSize;
    const auto engine = std::make_shared<ExifToolEngine>(options);
    setSharedEngine(engine);
    EditionManager::shared().setWritesDisabled(false);

    const auto started = std::chrono::steady_clock::now();
    auto import = foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings(sources));
    TaskManager::shared().add(import);
    TaskManager::shared().runNow();
    const TagEditors editors = import->result();
    const auto read = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(wait);

    const auto imported = std::chrono::steady_clock::now();
    const double processorAtApply = processorSeconds(RUSAGE_SELF) + processorSeconds(engine->processIDs());
    std::atomic<size_t> written{0};
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        EditionManager::didFlushHistoryNotification, nullptr, nullptr,
        [&](const foundation::Notification& note) {
            if (auto history = EditionManager::history(note)) {
                for (const auto& editor : editors)
                    written += history->tagNames({editor}).size() == dates.size();
            }
        });
    DateValues hour;
    hour.hour = 1;
    auto task = foundation::make<EditionTask>("Shift dates", [editors, hour] {
        editConcurrently(editors, [&](const foundation::Ref<TagEditor>& editor, size_t) {
            editor->editDate(DateEdition::shift(hour), dates);
        });
    });
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    const auto shifted = std::chrono::steady_clock::now();
    const double shiftProcessor =
        processorSeconds(RUSAGE_SELF) + processorSeconds(engine->processIDs()) - processorAtApply;
    // The engine's processes are counted while they run: ended, they would be another process's children.
    const double engineProcessor = processorSeconds(engine->processIDs());
    const size_t engineProcesses = engine->processIDs().size();
    setSharedEngine(nullptr);

    for (const std::string& error : task->errors())
        std::fprintf(stderr, "%s\n", error.c_str());
    std::printf("%zu files, %zu read, %zu written, %zu errors\n", sources.size(), editors.size(),
                written.load(), task->errors().size());
    // Where the time went: the read and the shift apart, and the processor time of this process and of
    // the engine's processes.
    const auto seconds = [](auto duration) { return std::chrono::duration<double>(duration).count(); };
    std::printf("read %.2f s, shift %.2f s; processor %.2f s here, %.2f s in the engine\n",
                seconds(read - started), seconds(shifted - imported), processorSeconds(RUSAGE_SELF),
                engineProcessor);
    std::printf("shift processor %.2f s\n", shiftProcessor);
    std::printf("engine processes %zu\n", engineProcesses);
    return written == sources.size() && task->errors().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "make")
            return make(argv[2], argc >= 4 ? std::atoi(argv[3]) : 1000);
        if (argc >= 2)
            return shift(argv[1], argc >= 3 ? static_cast<size_t>(std::atoi(argv[2])) : 0,
                         std::chrono::milliseconds(argc >= 4 ? std::atoi(argv[3]) : 0));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "DateShiftBench: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr, "usage: DateShiftBench make DIR [COUNT] | DateShiftBench DIR [POOL] [WAIT]\n");
    return 2;
}
