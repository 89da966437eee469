#include "AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/ClipView.h>
#include <appkit/Event.h>
#include <appkit/ScrollView.h>
#include <appkit/SplitView.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>

#include <graphics/Font.h>
#include <graphics/RecordingContext.h>

#include <string>
#include <vector>

namespace view_geometry_tests {

using namespace appkit;
using foundation::make;
using graphics::Point;
using graphics::Rect;

namespace {

class FlippedView : public View {
    VL_OBJECT(FlippedView, View)
public:
    bool isFlipped() const override { return true; }

protected:
    using View::View;
};

class FixedView : public View {
    VL_OBJECT(FixedView, View)
public:
    graphics::Size intrinsicContentSize() const override { return {40, 20}; }

protected:
    using View::View;
};

class ClickCountingView : public FlippedView {
    VL_OBJECT(ClickCountingView, FlippedView)
public:
    void mouseDown(const Event&) override { ++clicks; }
    int clicks{0};

protected:
    using FlippedView::FlippedView;
};

} // namespace

using ViewGeometry = AppKitTest;

TEST_F(ViewGeometry, pointsConvertThroughFlippedAndUnflippedViews) {
    auto window = make<Window>(Rect(0, 0, 400, 300), windowStyle::standard);
    auto root = window->contentView(); // unflipped, 400 × 300
    auto flipped = make<FlippedView>(Rect(100, 50, 200, 100));
    auto inner = make<View>(Rect(10, 20, 50, 40));
    root->addSubview(flipped);
    flipped->addSubview(inner);
    // The flipped view's top-left is window (100, 150); inner's frame origin is 20 points down from there.
    EXPECT_EQ(flipped->convertPointTo({0, 0}, nullptr), (Point{100, 150}));
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{110, 90}));
    EXPECT_EQ(inner->convertPointFrom({110, 90}, nullptr), (Point{0, 0}));
    EXPECT_EQ(inner->convertPointTo({5, 5}, flipped.get()), (Point{15, 55}));
    EXPECT_EQ(inner->convertRectTo(inner->bounds(), nullptr), Rect(110, 90, 50, 40));

    // Scrolling a view's bounds moves what its subviews show.
    flipped->setBoundsOrigin({0, 10});
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{110, 100}));

    EXPECT_EQ(root->hitTest({120, 105}), inner);
    EXPECT_EQ(root->hitTest({105, 145}), flipped);
    EXPECT_EQ(root->hitTest({5, 5}), root);
    EXPECT_EQ(root->hitTest({500, 5}), nullptr);
    inner->setHidden(true);
    EXPECT_EQ(root->hitTest({120, 105}), flipped);
}

TEST_F(ViewGeometry, aClickOnAViewWhoseInteractionIsOffGoesToTheViewBeneath) {
    // A mark drawn in a row takes no click of its own: the row beneath it gets the click.
    auto window = make<Window>(Rect(0, 0, 200, 100), windowStyle::standard);
    auto row = make<ClickCountingView>(Rect(0, 0, 200, 100));
    window->setContentView(row);
    auto mark = make<ClickCountingView>(Rect(10, 10, 40, 40));
    auto dot = make<ClickCountingView>(Rect(10, 10, 20, 20));
    row->addSubview(mark);
    mark->addSubview(dot);
    const Point onDot = dot->convertPointTo({10, 10}, nullptr);
    const Point onMark = mark->convertPointTo({35, 35}, nullptr);
    auto click = [&](Point at) {
        window->sendEvent(Event::mouse(EventType::leftMouseDown, at, 0, 1));
        window->sendEvent(Event::mouse(EventType::leftMouseUp, at, 0, 1));
    };

    EXPECT_EQ(window->viewAt(onDot), dot);
    mark->setInteractionEnabled(false);
    // The view and everything inside it are passed over, and it still shows.
    EXPECT_EQ(window->viewAt(onDot), row);
    EXPECT_EQ(window->viewAt(onMark), row);
    EXPECT_FALSE(mark->isHiddenOrHasHiddenAncestor());
    click(onDot);
    click(onMark);
    EXPECT_EQ(row->clicks, 2);
    EXPECT_EQ(mark->clicks + dot->clicks, 0);

    mark->setInteractionEnabled(true);
    click(onDot);
    EXPECT_EQ(dot->clicks, 1);
    EXPECT_EQ(row->clicks, 2);
}

TEST_F(ViewGeometry, autoresizingSharesTheChangeAmongTheFlexibleParts) {
    struct Case {
        const char* name;
        AutoresizingMask mask;
        Rect expected;
    } cases[] = {
        {"fixed", autoresizing::none, Rect(10, 10, 50, 20)},
        {"width", autoresizing::widthSizable, Rect(10, 10, 150, 20)},
        {"left margin", autoresizing::minXMargin, Rect(110, 10, 50, 20)},
        {"width and right margin", autoresizing::widthSizable | autoresizing::maxXMargin,
         Rect(10, 10, 100, 20)},
        {"height and top", autoresizing::heightSizable | autoresizing::minYMargin, Rect(10, 35, 50, 45)},
    };
    for (auto& c : cases) {
        auto parent = make<View>(Rect(0, 0, 200, 100));
        auto child = make<View>(Rect(10, 10, 50, 20));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrameSize({300, 150});
        EXPECT_EQ(child->frame(), c.expected) << c.name;
    }
}

TEST_F(ViewGeometry, theLeastLayoutSizeKeepsEveryViewWholeAndInside) {
    // A window of 400 x 200 with one view, laid out by its mask: the least size is where the view would
    // reach its least width (or height) or leave its superview.
    using namespace autoresizing;
    struct Case {
        const char* name;
        AutoresizingMask mask;
        Rect frame;
        graphics::Size viewMinSize;
        graphics::Size least;
    } cases[] = {
        // Fixed where it is: the window must hold it.
        {"fixed", none, Rect(300, 150, 60, 30), {}, {360, 180}},
        // Kept at the right: its width and right margin stay.
        {"at the right", minXMargin | minYMargin, Rect(300, 150, 60, 30), {}, {100, 50}},
        // Its width takes the whole change down to its least width; the margins (20 and 80) stay.
        {"flexible width", widthSizable, Rect(20, 10, 300, 30), {120, 0}, {220, 40}},
        // Two flexible parts take half each: the right margin of 80 runs out first, 160 points less.
        {"width and right margin", widthSizable | maxXMargin, Rect(20, 10, 300, 30), {120, 0}, {240, 40}},
        // Centred: each margin takes half the change, so the margins of 100 allow 200 less.
        {"centred", minXMargin | maxXMargin, Rect(100, 10, 200, 30), {}, {200, 40}},
    };
    for (const auto& c : cases) {
        auto window = make<Window>(Rect(0, 0, 400, 200), windowStyle::standard);
        auto view = make<View>(c.frame);
        view->setAutoresizingMask(c.mask);
        view->setMinSize(c.viewMinSize);
        window->contentView()->addSubview(view);
        EXPECT_EQ(window->minimumFrameSize(), c.least) << c.name;
        // At that size the view is at its least and inside the window.
        window->setFrame({{0, 0}, c.least});
        EXPECT_GE(view->frame().width() + 0.001, c.viewMinSize.width) << c.name;
        EXPECT_LE(view->frame().maxX(), c.least.width + 0.001) << c.name;
        EXPECT_GE(view->frame().minX(), -0.001) << c.name;
    }
}

TEST_F(ViewGeometry, aTitleThatDoesNotFitIsCutAndSetsTheLeastSize) {
    // A button or label narrower than its title cuts it, and its window cannot shrink it past its title;
    // an editable field scrolls its text and a truncating label shows an ellipsis, so neither cuts.
    auto window = make<Window>(Rect(0, 0, 400, 100), windowStyle::standard);
    auto button = Button::withTitle("Export Everything", nullptr, {});
    const double whole = button->wholeTitleSize().width;
    ASSERT_GT(whole, 40);
    button->setFrame({10, 10, whole + 50, 26});
    button->setAutoresizingMask(autoresizing::widthSizable);
    window->contentView()->addSubview(button);
    EXPECT_FALSE(button->cutsTitle());
    EXPECT_EQ(window->minimumFrameSize().width, 350);
    button->setFrameSize({whole - 1, 26});
    EXPECT_TRUE(button->cutsTitle());

    auto label = TextField::labelWithString("A label that wraps onto more lines than it has room for");
    label->setFrame({10, 40, 120, 18});
    EXPECT_TRUE(label->cutsTitle());
    label->setFrameSize({600, 18});
    EXPECT_FALSE(label->cutsTitle());
    label->setFrameSize({120, 18});
    label->setLineBreakMode(LineBreakMode::byTruncatingTail);
    EXPECT_FALSE(label->cutsTitle());

    auto field = TextField::textFieldWithString("A long text typed into a short field");
    field->setFrame({10, 70, 60, 22});
    EXPECT_FALSE(field->cutsTitle());
}

TEST_F(ViewGeometry, aWindowKeepsTheFrameAPersonGaveItApartFromOnesTheDesktopImposed) {
    // Regression: the size a maximise or a tiling window manager gave was kept as the person's, and
    // opened the next window larger than the screen.
    auto window = make<Window>(Rect(0, 0, 800, 500), windowStyle::standard);
    EXPECT_EQ(window->restorableFrame(), Rect(0, 0, 800, 500));
    window->setFrame(Rect(0, 0, 900, 600));
    EXPECT_EQ(window->restorableFrame(), Rect(0, 0, 900, 600)) << "dragged by the person";
    struct Case {
        WindowPlacement placement;
        Rect imposed;
    } cases[] = {{WindowPlacement::zoomed, {0, 0, 1920, 1160}},
                 {WindowPlacement::tiled, {0, 0, 636, 1033}},
                 {WindowPlacement::fullScreen, {0, 0, 1920, 1200}}};
    for (const auto& each : cases) {
        window->setPlacement(each.placement);
        EXPECT_EQ(window->isZoomed(), each.placement == WindowPlacement::zoomed);
        window->setFrame(each.imposed);
        EXPECT_EQ(window->frame(), each.imposed);
        EXPECT_EQ(window->restorableFrame(), Rect(0, 0, 900, 600)) << static_cast<int>(each.placement);
        window->setPlacement(WindowPlacement::normal);
        window->setFrame(Rect(0, 0, 900, 600));
    }
}

TEST_F(ViewGeometry, aWindowGrowsOnlyAlongTheAxesItsContentGrowsAlong) {
    // Regression: the tag filter sheet, whose fields only widen, could be dragged to 1100 x 700 of empty
    // room. A container that grows around fixed controls shows nothing more.
    using namespace autoresizing;
    struct Case {
        const char* name;
        AutoresizingMask field;
        AutoresizingMask container;
        bool scrollView;
        bool wider;
        bool taller;
    } cases[] = {
        {"fixed controls", minXMargin, widthSizable | heightSizable, false, false, false},
        {"fields that widen in a container of fixed size", widthSizable, none, false, false, false},
        {"fields that widen in a container that grows", widthSizable, widthSizable | heightSizable, false,
         true, false},
        {"a list that grows", minYMargin, widthSizable | heightSizable, true, true, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto window = make<Window>(Rect(0, 0, 520, 250), windowStyle::standard);
        auto container = make<View>(Rect(0, 0, 520, 250));
        container->setAutoresizingMask(each.container);
        auto field = make<TextField>(Rect(136, 200, 200, 24));
        field->setAutoresizingMask(each.field);
        container->addSubview(field);
        if (each.scrollView) {
            auto list = make<ScrollView>(Rect(20, 20, 480, 160));
            list->setAutoresizingMask(widthSizable | heightSizable);
            container->addSubview(list);
        }
        window->contentView()->addSubview(container);
        const auto most = window->maximumFrameSize();
        EXPECT_EQ(most.width > 520, each.wider);
        EXPECT_EQ(most.height > 250, each.taller);
        if (!each.wider) {
            EXPECT_EQ(most.width, 520);
        }
        if (!each.taller) {
            EXPECT_EQ(most.height, 250);
        }
    }
}

TEST_F(ViewGeometry, pinsToTheSuperviewAreResolvedOnLayout) {
    auto parent = make<View>(Rect(0, 0, 200, 100));
    auto filled = make<View>();
    auto topRight = make<FixedView>();
    parent->addSubview(filled);
    parent->addSubview(topRight);
    filled->setTranslatesAutoresizingMaskIntoConstraints(false);
    topRight->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({
        filled->leadingAnchor().constraintEqualTo(parent->leadingAnchor(), 8),
        parent->trailingAnchor().constraintEqualTo(filled->trailingAnchor(), 8),
        filled->topAnchor().constraintEqualTo(parent->topAnchor(), 10),
        filled->heightAnchor().constraintEqualToConstant(30),
        topRight->trailingAnchor().constraintEqualTo(parent->trailingAnchor(), -4),
        topRight->topAnchor().constraintEqualTo(parent->topAnchor(), 4),
    });
    parent->layoutSubtreeIfNeeded();
    // Unflipped: 10 below the top of a 100-high view puts the 30-high view at y = 60.
    EXPECT_EQ(filled->frame(), Rect(8, 60, 184, 30));
    EXPECT_EQ(topRight->frame(), Rect(156, 76, 40, 20));
    // A fixed size is held by its view, relations by the common superview.
    EXPECT_EQ(parent->constraints().size(), 5u);
    EXPECT_EQ(filled->constraints().size(), 1u);
}

TEST_F(ViewGeometry, stackViewsLineUpTheirVisibleArrangedViews) {
    auto stack = make<StackView>(Rect(0, 0, 300, 40));
    stack->setSpacing(6);
    stack->setEdgeInsets({2, 4, 2, 4});
    auto a = make<FixedView>();
    auto b = make<FixedView>();
    auto c = make<FixedView>();
    stack->addArrangedSubview(a);
    stack->addArrangedSubview(b);
    stack->insertArrangedSubview(c, 0);
    b->setHidden(true);
    stack->layout();
    EXPECT_EQ(stack->arrangedSubviews(), (std::vector<Ref<View>>{c, a, b}));
    EXPECT_EQ(c->frame(), Rect(4, 10, 40, 20));
    EXPECT_EQ(a->frame(), Rect(50, 10, 40, 20));
    EXPECT_EQ(stack->intrinsicContentSize(), (graphics::Size{4 + 40 + 6 + 40 + 4, 24}));

    a->removeFromSuperview();
    EXPECT_EQ(stack->arrangedSubviews(), (std::vector<Ref<View>>{c, b}));
    stack->setOrientation(LayoutOrientation::vertical);
    EXPECT_EQ(stack->alignment(), LayoutAttributeAlignment::centerX);
}

// Regression: a label's stack laid over the Photos picker's grid took the wheel and the clicks of the
// grid's middle once its label was hidden, so the grid did not scroll there.
TEST_F(ViewGeometry, thePointerGoesThroughAStackWhereNoneOfItsViewsIs) {
    auto window = make<Window>(Rect(0, 0, 200, 200), windowStyle::standard);
    auto content = make<FlippedView>(Rect(0, 0, 200, 200));
    window->setContentView(content);
    auto scroll = make<ScrollView>(Rect(0, 0, 200, 200));
    auto document = make<FlippedView>(Rect(0, 0, 200, 800));
    scroll->setDocumentView(document);
    content->addSubview(scroll);
    auto stack = make<StackView>(Rect(20, 80, 160, 40));
    auto label = make<FixedView>();
    stack->addArrangedSubview(label);
    content->addSubview(stack);
    stack->layout();

    const Point middle = stack->convertPointTo(label->frame().center(), content.get());
    EXPECT_EQ(content->hitTest(middle), label);
    label->setHidden(true);
    EXPECT_EQ(content->hitTest(middle), document);
    window->sendEvent(Event::scroll(content->convertPointTo(middle, nullptr), 0, -30));
    EXPECT_EQ(scroll->scrollPosition(), (Point{0, 30}));
}

TEST_F(ViewGeometry, aViewInsertedBeforeOneOfAGravityAreaIsDrawnBeforeIt) {
    // A cell's mark inserted first goes before the text added to the leading area.
    auto stack = make<StackView>(Rect(0, 0, 300, 40));
    stack->setSpacing(6);
    auto text = make<FixedView>();
    auto mark = make<FixedView>();
    stack->addView(text, StackViewGravity::leading);
    stack->insertArrangedSubview(mark, 0);
    stack->layout();
    EXPECT_EQ(stack->views(StackViewGravity::leading), (std::vector<Ref<View>>{mark, text}));
    EXPECT_EQ(mark->frame().minX(), 0);
    EXPECT_EQ(text->frame().minX(), 46);
}

TEST_F(ViewGeometry, aOneLineFieldInATallerRowIsDrawnInItsMiddle) {
    // Regression: a cell's text field made at the row's full height was drawn at the top of the row.
    struct Case {
        double rowHeight;
        graphics::Font font;
        bool bordered;
    };
    const Case cases[] = {
        {38, graphics::Font::systemFont(13), false}, {38, graphics::Font::systemFont(13), true},
        {24, graphics::Font::systemFont(11), false}, {60, graphics::Font::boldSystemFont(17), true},
        {17, graphics::Font::systemFont(13), false}, {44, graphics::Font::labelFont(10), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.rowHeight << ", " << c.font.pointSize << " pt"
                                        << (c.bordered ? ", bordered" : ""));
        auto stack = make<StackView>(Rect(0, 0, 300, c.rowHeight));
        auto field = c.bordered ? TextField::textFieldWithString("Image Width")
                                : TextField::labelWithString("Image Width");
        field->setFrame(Rect(0, 0, 200, c.rowHeight));
        field->setFont(c.font);
        field->setLineBreakMode(graphics::LineBreakMode::byTruncatingTail);
        stack->addView(field, StackViewGravity::leading);
        stack->layout();
        EXPECT_EQ(field->frame().width(), 200) << "the width the caller set";

        graphics::RecordingContext context(true);
        stack->displayHierarchy(context);
        auto texts = context.items(graphics::DisplayItem::Kind::text);
        ASSERT_EQ(texts.size(), 1u);
        const double lineTop = texts[0].baseRect().standardized().minY();
        EXPECT_NEAR(lineTop + c.font.lineHeight() / 2, c.rowHeight / 2, 1.0);
    }
}

TEST_F(ViewGeometry, aWrappingFieldKeepsTheHeightOfItsFrame) {
    // Its height depends on its width, which a stack does not give it.
    auto stack = make<StackView>(Rect(0, 0, 300, 60));
    stack->setOrientation(LayoutOrientation::vertical);
    auto field = TextField::labelWithString("A description long enough to wrap onto a second line");
    field->setFrame(Rect(0, 0, 200, 34));
    stack->addArrangedSubview(field);
    stack->layout();
    EXPECT_EQ(field->frame().height(), 34);
}

TEST_F(ViewGeometry, theScrollPositionStaysWithinTheDocumentAndItsInsets) {
    auto scroll = make<ScrollView>(Rect(0, 0, 100, 100));
    auto document = make<FlippedView>(Rect(0, 0, 100, 400));
    scroll->setDocumentView(document);
    int boundsChanges = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        ClipView::boundsDidChangeNotification, scroll->contentView(), nullptr,
        [&](const foundation::Notification&) { ++boundsChanges; });
    scroll->scrollToPoint({0, 250});
    EXPECT_EQ(scroll->scrollPosition(), (Point{0, 250}));
    EXPECT_EQ(scroll->documentVisibleRect(), Rect(0, 250, 100, 100));
    scroll->scrollToPoint({30, 1000});
    EXPECT_EQ(scroll->scrollPosition(), (Point{0, 300}));
    scroll->setContentInsets({20, 0, 0, 0});
    scroll->scrollToTop();
    EXPECT_EQ(scroll->scrollPosition(), (Point{0, -20}));
    EXPECT_EQ(boundsChanges, 3);
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ViewGeometry, movingADividerPostsWillAndDidResize) {
    auto split = make<SplitView>(Rect(0, 0, 301, 100));
    auto left = make<View>(Rect(0, 0, 100, 100));
    auto right = make<View>(Rect(0, 0, 200, 100));
    split->addArrangedSubview(left);
    split->addArrangedSubview(right);
    std::vector<std::string> posted;
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto will = center.addObserver(SplitView::willResizeSubviewsNotification, split, nullptr,
                                   [&](const foundation::Notification& n) {
                                       auto index = n.value<long>("NSSplitViewDividerIndex");
                                       posted.push_back("will " + std::to_string(index ? *index : -1));
                                   });
    auto did = center.addObserver(SplitView::didResizeSubviewsNotification, split, nullptr,
                                  [&](const foundation::Notification&) { posted.push_back("did"); });
    split->dragDivider(0, 150);
    EXPECT_EQ(posted, (std::vector<std::string>{"will 0", "did"}));
    EXPECT_EQ(left->frame().width(), 150);
    EXPECT_EQ(right->frame(), Rect(151, 0, 150, 100));
    center.removeObserver(will);
    center.removeObserver(did);
}

} // namespace view_geometry_tests
