/*
 * Hands out one shared set of exchange hooks, created on first use.
 */
#include "core/exchange_entry.h"

ExchangeEntry& Exchange()
{
    static ExchangeEntry entry;
    return entry;
}
