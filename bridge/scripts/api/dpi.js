  // ---- dpi: sizes and positions in logical and physical pixels ---------------

  // Physical pixels are whole numbers: a logical value converts by the scale
  // factor and rounds to the nearest pixel, halves away from zero, as the core
  // does for the sizes a page sends.
  function toWholePixels(value) {
    return Math.sign(value) * Math.round(Math.abs(value))
  }

  // A pair read from the forms a page may hand over: two numbers, an object
  // with both keys, or an object keyed by its unit ({Logical: {...}}).
  function pairOf(args, first, second, unit) {
    if (args.length === 1 && args[0] !== null && typeof args[0] === 'object') {
      const value = unit in args[0] ? args[0][unit] : args[0]
      return [value[first], value[second]]
    }
    return [args[0], args[1]]
  }

  class LogicalSize {
    type = 'Logical'

    constructor(...args) {
      ;[this.width, this.height] = pairOf(args, 'width', 'height', 'Logical')
    }

    toLogical() {
      return this
    }

    toPhysical(scaleFactor) {
      return new PhysicalSize(
        toWholePixels(this.width * scaleFactor),
        toWholePixels(this.height * scaleFactor)
      )
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalSize {
    type = 'Physical'

    constructor(...args) {
      ;[this.width, this.height] = pairOf(args, 'width', 'height', 'Physical')
    }

    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor)
    }

    toPhysical() {
      return this
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class LogicalPosition {
    type = 'Logical'

    constructor(...args) {
      ;[this.x, this.y] = pairOf(args, 'x', 'y', 'Logical')
    }

    toLogical() {
      return this
    }

    toPhysical(scaleFactor) {
      return new PhysicalPosition(
        toWholePixels(this.x * scaleFactor),
        toWholePixels(this.y * scaleFactor)
      )
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalPosition {
    type = 'Physical'

    constructor(...args) {
      ;[this.x, this.y] = pairOf(args, 'x', 'y', 'Physical')
    }

    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor)
    }

    toPhysical() {
      return this
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  // A size or position in either unit, as commands take it: an object keyed
  // by the unit, {"Physical": {"width": 1280, "height": 720}}.
  function unitValue(value, Logical, Physical) {
    if (value instanceof Logical || value instanceof Physical) {
      return value
    }
    if (value !== null && typeof value === 'object') {
      if ('Logical' in value) return new Logical(value.Logical)
      if ('Physical' in value) return new Physical(value.Physical)
      if (value.type === 'Logical') return new Logical(value)
      if (value.type === 'Physical') return new Physical(value)
    }
    throw new TypeError(`expected a ${Logical.name} or a ${Physical.name}`)
  }

  class Size {
    constructor(size) {
      this.size = unitValue(size, LogicalSize, PhysicalSize)
    }

    toLogical(scaleFactor) {
      return this.size.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.size.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.size.type]: this.size[SERIALIZE_TO_IPC_FN]() }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class Position {
    constructor(position) {
      this.position = unitValue(position, LogicalPosition, PhysicalPosition)
    }

    toLogical(scaleFactor) {
      return this.position.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.position.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.position.type]: this.position[SERIALIZE_TO_IPC_FN]() }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  // What a command argument of size or position type becomes on the wire.
  function sizeArgument(size) {
    return size instanceof Size ? size : new Size(size)
  }

  function positionArgument(position) {
    return position instanceof Position ? position : new Position(position)
  }

  namespaces.dpi = Object.freeze({
    LogicalPosition,
    LogicalSize,
    PhysicalPosition,
    PhysicalSize,
    Position,
    Size
  })
