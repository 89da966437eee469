#pragma once

#include <appkit/InterfaceRegistry.h>
#include <appkit/PropertyTable.h>

#include <foundation/NumberFormatter.h>

#include <optional>

namespace appkit {

// A number formatter in an interface file: "numberStyle" (0 none, 1 decimal), the digits, grouping and
// the bounds, each as the formatter's setter takes it.
template <> struct ExternalInterfaceProperties<foundation::NumberFormatter> {
    static void registerProperties(PropertyTable& table) {
        using Formatter = foundation::NumberFormatter;
        table.add("numberStyle", &Formatter::setNumberStyle);
        table.add("minimumFractionDigits", &Formatter::setMinimumFractionDigits);
        table.add("maximumFractionDigits", &Formatter::setMaximumFractionDigits);
        table.add("minimumIntegerDigits", &Formatter::setMinimumIntegerDigits);
        table.add("usesGroupingSeparator", &Formatter::setUsesGroupingSeparator);
        table.add("minimum", std::function<void(Formatter&, double)>(
                                 [](Formatter& formatter, double value) { formatter.setMinimum(value); }));
        table.add("maximum", std::function<void(Formatter&, double)>(
                                 [](Formatter& formatter, double value) { formatter.setMaximum(value); }));
    }
};

} // namespace appkit
