#pragma once

#include <quillet/EvaluedUserDefaultsKey.h>
#include <quillet/UserDefaultsCoders.h>

#include <functional>
#include <string>

// The namespace where applications declare their typed settings keys, one function per key that gives
// the shared key object. makeSharedKey keeps the "made once, on first use, shared for the run" rule in one
// place; a key function is then:
//
//     const auto& lastFileSort() {
//         static const auto& key = makeSharedKey<JSONCodableUDC<Sort>>("LastFileSort", [] { return Sort{};
//         }); return key;
//     }
//
// Function-local statics are initialised once even when threads race to the first access.
namespace quillet::UserDefaultsKeys {

template <class Coder>
const EvaluedUserDefaultsKey<Coder>& makeSharedKey(std::string name,
                                                   std::function<typename Coder::Value()> value) {
    // Never destroyed: keys may be read from other objects' teardown at exit.
    return *new EvaluedUserDefaultsKey<Coder>(std::move(name), std::move(value));
}

} // namespace quillet::UserDefaultsKeys
