/*
 * Chooses the converter that fits a tag and runs conversions in both directions through it. The
 * item overload settles what depends on the tag itself and leaves the rest to the type overload,
 * which maps the tag type to a date, Boolean, number, speed, country or text converter. Converters
 * are built on first use, kept in function-local statics and handed out as shared pointers; the
 * two maps that grow at run time are guarded by mutexes. No path returns a null converter, and the
 * last two functions rely on that when they dereference the result.
 */
#include <ledgerine/values/TagwrightExtensions.h>

#include <ledgerine/values/DateTimeValueConverter.h>
#include <ledgerine/values/ValueConverters.h>

#include <map>
#include <mutex>

namespace ledgerine {

namespace {

using ConverterRef = std::shared_ptr<const TypedValueConverter>;

// Converters keep no state beyond their settings, so one of each serves every caller.
template <class T, class... Args> ConverterRef shared(Args&&... args) {
    return std::make_shared<const T>(std::forward<Args>(args)...);
}

// One converter is kept per pair of spellings. The lock covers lookup, creation and the copy
// returned, so two threads asking for a new pair cannot both change the map.
ConverterRef booleanConverter(const std::string& falseValue, const std::string& trueValue) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, ConverterRef> converters;
    std::lock_guard lock(mutex);
    auto& slot = converters[{falseValue, trueValue}];
    if (!slot) slot = shared<BooleanValueConverter>(falseValue, trueValue);
    return slot;
}

// A format not tested for below gets the full form with zone, so a new format needs both its own
// static and its own test. The statics are fixed after their initialisation, hence no mutex.
ConverterRef dateConverter(std::string_view format) {
    static const ConverterRef dateTimeWithZone = shared<DateTimeValueConverter>("yyyy:MM:dd HH:mm:ssZZZZZ");
    static const ConverterRef dateTimeWithoutZone = shared<DateTimeValueConverter>("yyyy:MM:dd HH:mm:ss");
    static const ConverterRef date = shared<DateTimeValueConverter>("yyyy:MM:dd");
    static const ConverterRef timeWithZone = shared<DateTimeValueConverter>("HH:mm:ssZZZZZ");
    static const ConverterRef timeWithoutZone = shared<DateTimeValueConverter>("HH:mm:ss");
    if (format == "yyyy:MM:dd HH:mm:ss") return dateTimeWithoutZone;
    if (format == "yyyy:MM:dd") return date;
    if (format == "HH:mm:ssZZZZZ") return timeWithZone;
    if (format == "HH:mm:ss") return timeWithoutZone;
    return dateTimeWithZone;
}

} // namespace

const tagwright::TagItem* item(const tagwright::TagName& name) {
    return tagwright::TagItem::item(name);
}

bool sortWithIndex(const tagwright::TagStream& lhs, const tagwright::TagStream& rhs) {
    return lhs < rhs;
}

std::shared_ptr<const TypedValueConverter> converter(tagwright::TagType type) {
    using tagwright::TagType;
    static const ConverterRef text = shared<TextValueConverter>();
    static const ConverterRef speed = shared<SpeedValueConverter>();
    static const ConverterRef country = shared<CountryCodeValueConverter>();
    switch (type.value()) {
    case TagType::dateTime:
        return dateConverter("yyyy:MM:dd HH:mm:ssZZZZZ");
    case TagType::date:
        return dateConverter("yyyy:MM:dd");
    case TagType::time:
    case TagType::digitsTime:
        return dateConverter("HH:mm:ssZZZZZ");
    case TagType::partialTime:
        return dateConverter("HH:mm:ss");
    case TagType::speed:
        return speed;
    case TagType::boolean:
        return booleanConverter("False", "True");
    case TagType::countryCode:
        return country;
    case TagType::string:
    case TagType::base64Image:
    case TagType::binary:
        return text;
    default:
        break;
    }
    // Number converters are kept per type case because the limits and the choice between whole and
    // real numbers come from the type they are built with.
    if (type.isNumber()) {
        static std::mutex mutex;
        static std::map<TagType::Case, ConverterRef> numbers;
        std::lock_guard lock(mutex);
        auto& slot = numbers[type.value()];
        if (!slot) slot = shared<NumberValueConverter>(type);
        return slot;
    }
    return text;
}

std::shared_ptr<const TypedValueConverter> converter(const tagwright::TagItem& item) {
    static const ConverterRef list = shared<ListValueConverter>();
    // This comes before the type is looked at: a list of dates or Booleans is handled as a list of
    // strings, and its elements are not converted.
    if (item.isInSequence()) return list;
    auto type = item.type();
    if (type == tagwright::TagType::boolean) {
        // The pair holds the false spelling first. Without a pair, the type overload supplies the
        // default spellings.
        if (auto spellings = item.booleanSpellings())
            return booleanConverter(spellings->first, spellings->second);
    }
    // EXIF stores local time with the zone in separate offset tags.
    if (type == tagwright::TagType::dateTime && item.streamText() == "EXIF")
        return dateConverter("yyyy:MM:dd HH:mm:ss");
    return converter(type);
}

std::optional<TypedValue> typedValueFromStringValue(const tagwright::TagItem& item,
                                                    std::optional<std::string_view> value) {
    return converter(item)->typedValueFromStringValue(value);
}

std::optional<std::string> stringValueFromTypedValue(const tagwright::TagItem& item,
                                                     const std::optional<TypedValue>& value) {
    return converter(item)->stringValueFromTypedValue(value);
}

} // namespace ledgerine
