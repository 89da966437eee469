/*
 * Holds copied tag values or a plain string, one replacing the other, and passes their text on to
 * the general pasteboard. Each set changes the state and prepares the outside write under the
 * lock, then carries it out after the lock is released, on the main thread. A running number lets
 * a write that a newer one has overtaken drop itself. The held items can also be turned into
 * preset entries, ready to be applied to other files.
 */
#include "TagPasteboard.h"

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/PresetEditionApplication.h>
#include <ledgerine/model/TagWriteRules.h>
#include <ledgerine/values/DateTimeValueConverter.h>
#include <ledgerine/values/TagwrightExtensions.h>

#include <tagwright/TagItem.h>

#include <appkit/Pasteboard.h>

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <cmath>

namespace ledgerine {

namespace {

// The edit that selects the date a tag's value reads as, in its own wall clock.
std::optional<DateEdition> selectionOfDate(const tagwright::TagItem& item, const std::string& value) {
    const auto* dates = dynamic_cast<const DateTimeValueConverter*>(converter(item).get());
    if (!dates) return std::nullopt;
    const std::optional<ZonedDate> date = dates->dateFromString(value);
    if (!date) return std::nullopt;
    // Shifts the instant by its offset so that reading it in GMT gives the local digits, without
    // the fraction. 10:00:00.5 at +02:00 is 08:00:00.5 GMT; floored and with 7200 seconds added it
    // reads 10:00:00. A missing offset counts as 0.
    const double wallClock =
        std::floor(date->date.timeIntervalSinceReferenceDate) + date->zoneOffsetSeconds.value_or(0);
    DateValues values(foundation::Date{wallClock}, foundation::TimeZone::gmt());
    if (values.isEmpty()) return std::nullopt;
    return DateEdition::select(values);
}

} // namespace

TagPasteboard& TagPasteboard::shared() {
    // Never deleted, so a write still queued on the main thread can rely on the object it
    // captured.
    static TagPasteboard* pasteboard = new TagPasteboard();
    return *pasteboard;
}

std::optional<std::string> TagPasteboard::string() const {
    std::lock_guard lock(m_mutex);
    return m_string;
}

void TagPasteboard::setString(std::string string) {
    std::function<void()> write;
    {
        std::lock_guard lock(m_mutex);
        write = handingOn(string);
        m_string = std::move(string);
        m_items.clear();
        m_itemsText.reset();
    }
    // Outside the locked scope, because on the main thread the write runs at once and takes the
    // same mutex itself.
    handOn(std::move(write));
}

// Call with m_mutex held, as it advances m_handedOn. Empty text takes no number and gives an empty
// function, which handOn ignores.
std::function<void()> TagPasteboard::handingOn(std::string text) {
    if (text.empty()) return {};
    const std::uint64_t number = ++m_handedOn;
    return [this, number, text = std::move(text)] {
        {
            std::lock_guard lock(m_mutex);
            // If a task sets two texts before the main queue runs, write 1 finds the number at 2
            // and leaves, so only the second text goes out.
            if (number != m_handedOn) return;
        }
        auto general = appkit::Pasteboard::general();
        general->clearContents();
        general->setString(text, appkit::PasteboardTypes::plainText);
    };
}

void TagPasteboard::handOn(std::function<void()> write) {
    if (!write) return;
    // The general pasteboard belongs to the main thread; a copy task sets this one from its own.
    if (foundation::RunLoop::isMainThread())
        write();
    else
        foundation::DispatchQueue::main()->async(std::move(write));
}

bool TagPasteboard::hasItems() const {
    std::lock_guard lock(m_mutex);
    return !m_items.empty();
}

std::vector<TagPasteboard::Item> TagPasteboard::items() const {
    std::lock_guard lock(m_mutex);
    return m_items;
}

std::optional<std::string> TagPasteboard::itemsText() const {
    std::lock_guard lock(m_mutex);
    return m_itemsText;
}

void TagPasteboard::setItems(std::vector<Item> items, std::string text) {
    std::function<void()> write;
    {
        std::lock_guard lock(m_mutex);
        write = handingOn(text);
        m_items = std::move(items);
        m_itemsText = std::move(text);
        m_string.reset();
    }
    handOn(std::move(write));
}

std::vector<PresetItemEntry> TagPasteboard::presetEntries() const {
    using Action = PresetEdition::UseCustomActionSettings::Action;
    std::vector<PresetItemEntry> entries;
    // items() returns a copy, so the lock is not held during the conversions.
    for (const auto& [name, value] : items()) {
        const tagwright::TagItem* item = writableTagItem(name);
        if (!item) continue;
        if (!value) {
            entries.emplace_back(name, PresetEdition::customAction(PresetEdition::UseCustomActionSettings(
                                           Action::removeCurrentValue)));
            continue;
        }
        if (isBinaryValue(*value)) continue;
        const tagwright::TagType type = item->type();
        if (type.isDate() || type.isTime() || type.isDateTime()) {
            // A date that cannot be read gives no entry, rather than being passed on as plain
            // text.
            if (auto edition = selectionOfDate(*item, *value))
                entries.emplace_back(name, PresetEdition::customValue(PresetEdition::UseCustomValueSettings(
                                               edition->description())));
            continue;
        }
        entries.emplace_back(name, PresetEdition::customValue(PresetEdition::UseCustomValueSettings(*value)));
    }
    return entries;
}

void TagPasteboard::clear() {
    std::lock_guard lock(m_mutex);
    m_string.reset();
    m_items.clear();
    m_itemsText.reset();
}

} // namespace ledgerine
