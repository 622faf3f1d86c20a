// The integer conversion on arbitrary bytes: both entry points must agree,
// and an accepted text must convert back from its own decimal form.
#include "fuzz/FuzzTarget.h"

#include "base/Exceptions.h"
#include "base/IntegerText.h"

#include <cstdlib>
#include <string>
#include <string_view>

std::size_t ravelin::fuzz::RunFuzzInput(std::span<const std::uint8_t> data)
{
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::int32_t tried = 0;
    const bool accepted = TryStrToInt(text, tried);
    try {
        const std::int32_t converted = StrToInt(text);
        if (!accepted || converted != tried)
            std::abort();
        if (tried != -2147483647 - 1 && StrToInt(std::to_string(tried)) != tried)
            std::abort();
    } catch (const EConvertError& error) {
        if (accepted ||
            error.Message() != "'" + std::string(text) + "' is not a valid integer value")
            std::abort();
    }
    return 1;
}
