#pragma once

namespace appkit {

// Objects that interface files make get awakeFromNib() once every object of the file exists and every
// outlet, action and delegate of the file is connected.
class NibObject {
public:
    virtual ~NibObject() = default;
    virtual void awakeFromNib() {}
};

} // namespace appkit
