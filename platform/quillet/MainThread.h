#pragma once

#include <foundation/Dispatch.h>
#include <foundation/RunLoop.h>

#include <optional>
#include <type_traits>
#include <utility>

namespace quillet {

// Runs the block on the main thread and waits for its result: at once when the caller is the main
// thread (a plain sync there would wait for itself forever), else through the main queue.
template <class Block> auto safeSyncInMain(Block&& block) -> std::invoke_result_t<Block&> {
    using Result = std::invoke_result_t<Block&>;
    if (foundation::RunLoop::isMainThread()) return block();
    if constexpr (std::is_void_v<Result>) {
        foundation::DispatchQueue::main()->sync([&] { block(); });
    } else {
        std::optional<Result> result;
        foundation::DispatchQueue::main()->sync([&] { result.emplace(block()); });
        return std::move(*result);
    }
}

} // namespace quillet
