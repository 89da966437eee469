#pragma once

#include <appkit/Layer.h>

namespace velloran {

// Begins a transaction whose actions run only when animated; commits when it goes.
class LayerTransaction {
public:
    explicit LayerTransaction(bool animated) {
        appkit::Transaction::begin();
        appkit::Transaction::setDisableActions(!animated);
    }
    ~LayerTransaction() { appkit::Transaction::commit(); }
    LayerTransaction(const LayerTransaction&) = delete;
    LayerTransaction& operator=(const LayerTransaction&) = delete;
};

} // namespace velloran
