#pragma once

#include <VelloranForPhotos/kit/KitRegistration.h>
#include <VelloranForPhotos/tag_panels/TagPanelsRegistration.h>

#include <quillet/ui/DynamicTouchBar.h>

#include <testkit/UITest.h>

#include <appkit/Button.h>
#include <appkit/Registration.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/UUID.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tagpanels_test {

using foundation::make;
using foundation::Ref;

// A host window that shows one of the panels as a sheet and records how the sheet ended.
class SheetTest : public testkit::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        appkit::registerClasses();
        velloran::registerKitClasses();
        velloran::registerTagPanelClasses();
        host = make<appkit::Window>(graphics::Rect{0, 0, 900, 700}, appkit::windowStyle::standard);
        host->setContentView(make<appkit::View>(graphics::Rect{0, 0, 900, 700}));
        host->makeKeyAndOrderFront();
    }

    void present(const Ref<appkit::WindowController>& controller) {
        sheet = controller->window();
        host->beginSheet(sheet, [this](appkit::ModalResponse response) { result = response; });
        settle();
    }

    // The sheet's view with the identifier its interface file gives it.
    template <class T> Ref<T> viewIn(const std::string& identifier) {
        auto view = std::dynamic_pointer_cast<T>(driver().view(sheet->contentView(), identifier));
        EXPECT_TRUE(view) << identifier;
        return view;
    }

    // The touch bar's button with the title, or null.
    static Ref<appkit::Button> touchButton(const quillet::DynamicTouchBar& touchBar,
                                           const std::string& title) {
        for (auto& button : touchBar.buttons())
            if (button->title() == title) return button;
        return nullptr;
    }

    static std::vector<std::string> rowTexts(appkit::TableView& table) {
        std::vector<std::string> texts;
        auto* source = dynamic_cast<appkit::TableViewDataSource*>(table.dataSource().get());
        for (int row = 0; source && row < table.numberOfRows(); ++row) {
            auto value = source->objectValueFor(table, table.tableColumns().at(0), row);
            auto* text = std::any_cast<std::string>(&value);
            texts.push_back(text ? *text : std::string("?"));
        }
        return texts;
    }

    // A private drag type: the base followed directly by an identifier of its own, the same on every
    // read for the whole run.
    static void expectPrivateDragType(const std::function<const std::string&()>& type,
                                      const std::string& base) {
        SCOPED_TRACE(base);
        const std::string first = type();
        ASSERT_EQ(first.size(), base.size() + 36);
        EXPECT_EQ(first.substr(0, base.size()), base);
        EXPECT_TRUE(foundation::UUID::parse(first.substr(base.size())).has_value()) << first;
        EXPECT_EQ(type(), first);
    }

    static std::vector<std::size_t> selected(const appkit::TableView& table) {
        std::vector<std::size_t> rows;
        for (auto row : table.selectedRowIndexes())
            rows.push_back(row);
        return rows;
    }

    Ref<appkit::Window> host;
    Ref<appkit::Window> sheet;
    std::optional<appkit::ModalResponse> result;
};

} // namespace tagpanels_test
