#pragma once

#include <appkit/Control.h>
#include <appkit/View.h>

#include <any>
#include <string>

namespace appkit {

// The view of one cell of a view-based table: an object value the owner sets, and the text field and
// image view outlets that interface files connect. Tables hand used cells out again after
// prepareForReuse(); subclasses clear what they show there.
class TableCellView : public View {
    VL_OBJECT(TableCellView, View)
public:
    static void registerOutlets(OutletTable& table);

    virtual std::any objectValue() const { return m_objectValue; }
    virtual void setObjectValue(std::any value) { m_objectValue = std::move(value); }

    Ref<TextField> textField() const { return m_textField.lock(); }
    void setTextField(const Ref<TextField>& field) { m_textField = field; }
    Ref<ImageView> imageView() const { return m_imageView.lock(); }
    void setImageView(const Ref<ImageView>& view) { m_imageView = view; }

    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    // Passed on to the controls the cell shows, which draw by it.
    virtual void setBackgroundStyle(BackgroundStyle style);

    // Called by the table just before it hands the cell out again.
    virtual void prepareForReuse() {}

    bool isFlipped() const override { return true; }

protected:
    TableCellView() = default;
    explicit TableCellView(const graphics::Rect& frame) : View(frame) {}

private:
    std::any m_objectValue;
    Weak<TextField> m_textField;
    Weak<ImageView> m_imageView;
    BackgroundStyle m_backgroundStyle{BackgroundStyle::normal};
};

} // namespace appkit
