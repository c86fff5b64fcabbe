#include "fitter/fdrgn/messages.h"

#include <gtest/gtest.h>

namespace {

// Makes the message from a marker for each argument, and expects every marker and no placeholder in the text.
template <typename... ARGS>
void check_factory(const MSG_FACTORY<ARGS...>& factory)
{
    const auto marker = []<typename ARG>(ARG*) -> ARG {
        if constexpr (std::is_same_v<ARG, int>)
            return 424242;
        else
            return "424242";
    };
    (void)marker;
    const MSG_POST message = factory(marker(static_cast<ARGS*>(nullptr))...);

    size_t markers = 0;
    for (size_t at = 0; (at = message.text().find("424242", at)) != std::string::npos; at += 6)
        ++markers;
    EXPECT_EQ(markers, sizeof...(ARGS)) << factory.name;
    EXPECT_EQ(message.text().find('!'), std::string::npos) << factory.name;
    EXPECT_EQ(MSG_INDEX::get_default_index().type_of(message.id()), message.type()) << factory.name;
}

TEST(FDRGN_CATALOG, every_factory_fills_its_text_and_is_registered)
{
    EXPECT_EQ(MSG_INDEX::get_default_index().registered().size(), 91U);
#define MESSAGE(factory, ...) check_factory(factory);
#define RESERVED(id, severity)
#include "fitter/fdrgn/messages.def"
}

} // namespace
