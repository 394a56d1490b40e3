#include "device/transport_factory.h"

#include <new>

#include "device/aspi_transport.h"
#include "device/pass_through_transport.h"

namespace device {

std::unique_ptr<ScsiTransport> makeTransport(int useAspiManager, const TransportSettings& settings,
                                             base::Prompter& prompter, const base::TextLookup& texts)
{
    try {
        if (useAspiManager != 0)
            return std::make_unique<AspiTransport>(settings, prompter, texts);
        return std::make_unique<PassThroughTransport>(settings);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TransportMaker transportMaker(TransportSettings settings, base::Prompter& prompter, const base::TextLookup& texts)
{
    return [settings = std::move(settings), &prompter, &texts](int useAspiManager) {
        return makeTransport(useAspiManager, settings, prompter, texts);
    };
}

PromptingTransportMaker promptingTransportMaker(TransportSettings settings, const base::TextLookup& texts)
{
    return [settings = std::move(settings), &texts](int useAspiManager, base::Prompter& prompter) {
        return makeTransport(useAspiManager, settings, prompter, texts);
    };
}

} // namespace device
