#pragma once

#include <VelloranForPhotos/editors/EditorClass.h>
#include <VelloranForPhotos/editors/EditorsRegistration.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/KitRegistration.h>

#include <testkit/UITest.h>

#include <ledgerine/editions/PresetEditionTableRowValue.h>
#include <ledgerine/tables/TagValueSource.h>
#include <ledgerine/tables/ValueSet.h>

#include "CatalogueItem.h"

#include <tagwright/TagItem.h>

#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace editors_test {

using foundation::make;
using foundation::Ref;

// One file's tags, in memory: a value for each tag it holds, and whether it can be written.
class TagFile : public foundation::Object, public ledgerine::TagValueSource {
    VL_OBJECT(TagFile, foundation::Object)
public:
    std::map<std::string, std::string> values;
    bool writable{true};

    std::vector<tagwright::TagName> tagNames() const override {
        std::vector<tagwright::TagName> names;
        for (const auto& [name, value] : values)
            names.push_back(*tagwright::TagName::fromRawValue(name));
        return names;
    }
    std::optional<std::string> currentValue(const tagwright::TagName& name) const override {
        auto found = values.find(name.rawValue());
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    bool isValueEdited(const tagwright::TagName&) const override { return false; }
    bool canWriteValue(const tagwright::TagName&) const override { return writable; }

protected:
    TagFile() = default;
};

// The value set of the tags over one file per entry of `perFile` (none: a file without the tags), as
// the edit-values sheet builds it; `writable` false makes every file read-only.
inline ledgerine::ValueSet valueSet(std::vector<const tagwright::TagItem*> items,
                                    const std::vector<std::optional<std::string>>& perFile,
                                    bool writable = true) {
    std::vector<Ref<ledgerine::TagValueSource>> files;
    for (const auto& value : perFile) {
        auto file = make<TagFile>();
        file->writable = writable;
        for (const auto* item : items)
            if (value) file->values[item->name().rawValue()] = *value;
        files.push_back(file);
    }
    return ledgerine::ValueSet(std::move(files), std::move(items));
}

inline ledgerine::ValueSet oneValue(const tagwright::TagItem& item, const std::string& value,
                                    bool writable = true) {
    return valueSet({&item}, {value}, writable);
}
inline ledgerine::ValueSet severalValues(const tagwright::TagItem& item, const std::string& first,
                                         const std::string& second) {
    return valueSet({&item}, {first, second});
}
inline ledgerine::ValueSet noValue(const tagwright::TagItem& item) {
    return valueSet({&item}, {std::nullopt, std::nullopt});
}

inline ledgerine::PresetEditionTableRowValue customValueRow(const tagwright::TagItem& item,
                                                            std::string value) {
    return {item, ledgerine::PresetEdition::customValue(
                      ledgerine::PresetEdition::UseCustomValueSettings(std::move(value)))};
}
// A preset row the editors do not show: copy another tag's value.
inline ledgerine::PresetEditionTableRowValue copyTagRow(const tagwright::TagItem& item) {
    return {item, ledgerine::PresetEdition::copyTagValue(ledgerine::PresetEdition::CopyTagValueSettings(
                      tagwright::TagItem::itemEXIFImageDescription().name()))};
}

// Editors as a host embeds them: made from their class, their view in a window of its own, in the
// English locale and a zone that is not GMT (so that a date shown in the wrong zone shows a wrong hour).
class EditorTest : public testkit::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        velloran::registerKitClasses();
        velloran::registerEditorClasses();
        foundation::Locale::setCurrent(foundation::Locale("en_US"));
        if (const char* zone = std::getenv("TZ")) m_previousZone = zone;
        setenv("TZ", "Europe/Paris", 1);
    }
    void TearDown() override {
        window = nullptr;
        UITest::TearDown();
        if (m_previousZone)
            setenv("TZ", m_previousZone->c_str(), 1);
        else
            unsetenv("TZ");
        foundation::Locale::setCurrent(std::nullopt);
    }

    template <class Editor> Ref<Editor> open(const velloran::EditorClass& editorClass) {
        auto editor = foundation::dynamicCast<Editor>(editorClass.make());
        EXPECT_TRUE(editor) << editorClass.name();
        window = appkit::Window::withContentViewController(editor);
        window->makeKeyAndOrderFront();
        return editor;
    }

    // The editor's view with the identifier its interface file gives it.
    template <class T> Ref<T> viewIn(const std::string& identifier) {
        auto view = std::dynamic_pointer_cast<T>(driver().view(window->contentView(), identifier));
        EXPECT_TRUE(view) << identifier;
        return view;
    }

    Ref<appkit::Window> window;

private:
    std::optional<std::string> m_previousZone;
};

} // namespace editors_test
