#include "host/device_options.h"

#include "platform/core/user_error.h"
#include "platform/tcl/args.h"

void host_read_size(std::string_view option, std::string_view text, DEV_PARAMETERS& device)
{
    if (!dev_parse_size(text, device))
        throw USER_ERROR("{} takes a width and a height such as 20x16, not \"{}\"", option, text);
}

void host_read_tracks(std::string_view option, std::string_view text, DEV_PARAMETERS& device)
{
    const int tracks = atcl_parse_number<int>(option, text);
    if (tracks < DEV_MIN_TRACKS || tracks > DEV_MAX_TRACKS)
        throw USER_ERROR("{} takes a number from {} to {}, not {}", option, DEV_MIN_TRACKS, DEV_MAX_TRACKS, tracks);
    device.tracks = tracks;
}
