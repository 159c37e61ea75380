#pragma once
class IEditorWindow;
class IEffectBase;

// The amp's editor: an 800 by 78 panel of a background, seven knobs and four switches,
// each bound to one parameter. Returns it unattached (null when out of memory).
IEditorWindow* BuildQ19Panel(IEffectBase* plugin);
