#pragma once

#include "platform/quillet/FreshSettings.h"

#include <VelloranForPhotos/kit/ContentValue.h>

#include <ledgerine/tables/TagValueTableRowValue.h>

#include "CatalogueItem.h"

#include <tagwright/TagItem.h>

#include <foundation/Locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

// Every display rule reads the locale, the time zone and the date settings: pin all three, and put the
// environment back afterwards.
class DisplayRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Locale::setCurrent(foundation::Locale("en_US"));
        if (const char* zone = std::getenv("TZ")) m_previousZone = zone;
        // Not GMT, so that a date shown in the wrong zone shows a wrong hour.
        setenv("TZ", "Europe/Paris", 1);
        m_settings.emplace();
    }
    void TearDown() override {
        m_settings.reset();
        if (m_previousZone)
            setenv("TZ", m_previousZone->c_str(), 1);
        else
            unsetenv("TZ");
        foundation::Locale::setCurrent(std::nullopt);
    }

private:
    std::optional<FreshSettings> m_settings;
    std::optional<std::string> m_previousZone;
};

using editors_test::catalogueItem;

// A row as the table would hand it over, without files behind it.
inline ledgerine::TagValueTableRowValue tagRow(const tagwright::TagItem& item,
                                               ledgerine::MultiValuedString value, bool editable = true,
                                               bool edited = false) {
    ledgerine::TagValueTableRowValue row(item, {});
    row.valueSet.value = std::move(value);
    row.isEditable = editable;
    row.isEdited = edited;
    return row;
}

// An item as text, so that tables compare and print items whatever equality ContentValue offers.
inline std::string describe(const velloran::ContentValue::Item& item) {
    using velloran::ContentValue;
    auto quoted = [](const std::optional<std::string>& text) {
        return text ? "\"" + *text + "\"" : std::string("none");
    };
    if (const auto* text = std::get_if<ContentValue::TextItem>(&item)) return "text(\"" + text->text + "\")";
    if (const auto* action = std::get_if<ContentValue::ActionItem>(&item))
        return "action(" + quoted(action->heading) + ", \"" + action->text + "\")";
    const auto& words = std::get<ContentValue::WordsItem>(item);
    std::string result = "words(" + quoted(words.heading);
    for (const auto& word : words.words)
        result += ", \"" + word + "\"";
    return result + ")";
}
