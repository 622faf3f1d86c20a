// The integer conversion on arbitrary bytes: both entry points must agree,
// and an accepted text must convert back from its own decimal form.
#include "fuzz/FuzzTarget.h"

#include "base/Exceptions.h"
#include "base/IntegerText.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int32_t tried = 0;
    const bool accepted = ravelin::TryStrToInt(text, tried);
    try {
        const std::int32_t converted = ravelin::StrToInt(text);
        if (!accepted || converted != tried)
            std::abort();
        if (tried != -2147483647 - 1 && ravelin::StrToInt(std::to_string(tried)) != tried)
            std::abort();
    } catch (const ravelin::EConvertError& error) {
        if (accepted ||
            error.Message() != "'" + std::string(text) + "' is not a valid integer value")
            std::abort();
    }
    return 0;
}
