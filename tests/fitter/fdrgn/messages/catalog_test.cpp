#include "fitter/fdrgn/messages.h"
#include "platform/core/settings.h"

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

TEST(FDRGN_CATALOG, a_suppressed_warning_is_not_posted_but_an_error_is)
{
    const CFG_OVERRIDE suppressed("msg_suppress", "19256,18864");
    const MSG_CAPTURE capture;
    EXPECT_FALSE(post_message_and_free(fdrgn_msg_fdrgn_tessel_retimer_not_enabled()));
    EXPECT_TRUE(post_message_and_free(fdrgn_msg_fdrgn_apl_not_enabled()));
    EXPECT_EQ(capture.text(), "Error (18864): ADVANCED_PHYSICAL_OPTIMIZATION must be enabled to run fitter in Summit "
                              "Edition.\n");
}

} // namespace
