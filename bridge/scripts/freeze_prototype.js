// Part of the core bundle, added only when prototype freezing is configured:
// stops page code from planting members on every plain object.
Object.freeze(Object.prototype)
