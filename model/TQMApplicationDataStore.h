#pragma once
// The store that the application has open, as its shell tells it. The shell registers a provider
// when it starts; model code that works on the application's document rather than on a store it
// was handed (delegation through a shared calendar) asks for it here.
#include <functional>

#include "platform/Foundation/Foundation.h"

class TQMDataStore;

// Answers the open store, or null before the database is ready.
using TQMApplicationDataStoreProvider = std::function<Ref<TQMDataStore>()>;

// Replaces the provider; an empty one means there is no application store.
void TQMSetApplicationDataStoreProvider(TQMApplicationDataStoreProvider provider);
// The provider's answer, or null without a provider.
Ref<TQMDataStore> TQMApplicationDataStore();
