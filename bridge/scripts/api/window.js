  // ---- window: native windows, their events and the desktop's monitors -------

  const UserAttentionType = Object.freeze({
    Critical: 1,
    Informational: 2
  })

  const ProgressBarStatus = Object.freeze({
    None: 'none',
    Normal: 'normal',
    Indeterminate: 'indeterminate',
    Paused: 'paused',
    Error: 'error'
  })

  const EffectState = Object.freeze({
    FollowsWindowActiveState: 'followsWindowActiveState',
    Active: 'active',
    Inactive: 'inactive'
  })

  const Effect = Object.freeze({
    AppearanceBased: 'appearanceBased',
    Light: 'light',
    Dark: 'dark',
    MediumLight: 'mediumLight',
    UltraDark: 'ultraDark',
    Titlebar: 'titlebar',
    Selection: 'selection',
    Menu: 'menu',
    Popover: 'popover',
    Sidebar: 'sidebar',
    HeaderView: 'headerView',
    Sheet: 'sheet',
    WindowBackground: 'windowBackground',
    HudWindow: 'hudWindow',
    FullScreenUI: 'fullScreenUI',
    Tooltip: 'tooltip',
    ContentBackground: 'contentBackground',
    UnderWindowBackground: 'underWindowBackground',
    UnderPageBackground: 'underPageBackground',
    Mica: 'mica',
    Blur: 'blur',
    Acrylic: 'acrylic',
    Tabbed: 'tabbed',
    TabbedDark: 'tabbedDark',
    TabbedLight: 'tabbedLight'
  })

  // What a close handler receives: the close goes ahead unless the handler
  // calls preventDefault().
  class CloseRequestedEvent {
    #preventDefault = false

    constructor(event) {
      this.event = event.event
      this.id = event.id
    }

    preventDefault() {
      this.#preventDefault = true
    }

    isPreventDefault() {
      return this.#preventDefault
    }
  }

  function monitorOf(record) {
    if (record === null || record === undefined) {
      return null
    }
    return {
      name: record.name,
      scaleFactor: record.scaleFactor,
      position: new PhysicalPosition(record.position),
      size: new PhysicalSize(record.size),
      workArea: {
        position: new PhysicalPosition(record.workArea.position),
        size: new PhysicalSize(record.workArea.size)
      }
    }
  }

  function currentWindowLabel() {
    return internals().metadata.currentWindow.label
  }

  // Creation of a window or web view: the object raises shell://created or
  // shell://error for the handlers listed on it.
  function announceCreation(object, creation) {
    creation
      .then(() => object.emit('shell://created'))
      .catch((reason) => object.emit('shell://error', reason))
  }

  class Window {
    constructor(label, options = {}) {
      this.label = label
      // Handlers of the page-local events, by event name.
      this.listeners = Object.create(null)
      if (!options.skip) {
        const { skip, ...rest } = options
        announceCreation(this, invoke('plugin:window|create', { options: { ...rest, label } }))
      }
    }

    static getCurrent() {
      return getCurrentWindow()
    }

    static async getAll() {
      return getAllWindows()
    }

    static async getByLabel(label) {
      return (await getAllWindows()).find((w) => w.label === label) ?? null
    }

    // ---- events of this window

    async listen(event, handler) {
      return listenScoped(this, 'Window', event, handler)
    }

    async once(event, handler) {
      return onceScoped(this, 'Window', event, handler)
    }

    async emit(event, payload) {
      return emitScoped(this, event, payload)
    }

    async emitTo(target, event, payload) {
      return emitToScoped(this, target, event, payload)
    }

    async onResized(handler) {
      return this.listen(ShellEvent.WINDOW_RESIZED, (e) =>
        handler({ ...e, payload: new PhysicalSize(e.payload) })
      )
    }

    async onMoved(handler) {
      return this.listen(ShellEvent.WINDOW_MOVED, (e) =>
        handler({ ...e, payload: new PhysicalPosition(e.payload) })
      )
    }

    // Listening here holds every close of this window off: the window goes
    // once the handler has run, unless it called preventDefault(). A handler
    // that fails without preventing the close does not keep the window open.
    async onCloseRequested(handler) {
      return this.listen(ShellEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const closing = new CloseRequestedEvent(event)
        try {
          await handler(closing)
        } catch (reason) {
          console.error(reason)
        }
        if (!closing.isPreventDefault()) {
          await this.destroy()
        }
      })
    }

    async onDragDropEvent(handler) {
      return listenDragDrop(this, handler)
    }

    async onFocusChanged(handler) {
      return listenAll([
        this.listen(ShellEvent.WINDOW_FOCUS, (e) => handler({ ...e, payload: true })),
        this.listen(ShellEvent.WINDOW_BLUR, (e) => handler({ ...e, payload: false }))
      ])
    }

    async onScaleChanged(handler) {
      return this.listen(ShellEvent.WINDOW_SCALE_FACTOR_CHANGED, handler)
    }

    async onThemeChanged(handler) {
      return this.listen(ShellEvent.WINDOW_THEME_CHANGED, handler)
    }

    // ---- what the window is

    async scaleFactor() {
      return this.#ask('scale_factor')
    }

    async innerPosition() {
      return new PhysicalPosition(await this.#ask('inner_position'))
    }

    async outerPosition() {
      return new PhysicalPosition(await this.#ask('outer_position'))
    }

    async innerSize() {
      return new PhysicalSize(await this.#ask('inner_size'))
    }

    async outerSize() {
      return new PhysicalSize(await this.#ask('outer_size'))
    }

    async isFullscreen() {
      return this.#ask('is_fullscreen')
    }

    async isMinimized() {
      return this.#ask('is_minimized')
    }

    async isMaximized() {
      return this.#ask('is_maximized')
    }

    async isFocused() {
      return this.#ask('is_focused')
    }

    async isDecorated() {
      return this.#ask('is_decorated')
    }

    async isResizable() {
      return this.#ask('is_resizable')
    }

    async isMaximizable() {
      return this.#ask('is_maximizable')
    }

    async isMinimizable() {
      return this.#ask('is_minimizable')
    }

    async isClosable() {
      return this.#ask('is_closable')
    }

    async isVisible() {
      return this.#ask('is_visible')
    }

    async isEnabled() {
      return this.#ask('is_enabled')
    }

    async isAlwaysOnTop() {
      return this.#ask('is_always_on_top')
    }

    async title() {
      return this.#ask('title')
    }

    async theme() {
      return this.#ask('theme')
    }

    async activityName() {
      return this.#ask('activity_name')
    }

    async sceneIdentifier() {
      return this.#ask('scene_identifier')
    }

    // ---- what the window does

    async center() {
      return this.#ask('center')
    }

    async close() {
      return this.#ask('close')
    }

    async destroy() {
      return this.#ask('destroy')
    }

    async show() {
      return this.#ask('show')
    }

    async hide() {
      return this.#ask('hide')
    }

    async setFocus() {
      return this.#ask('set_focus')
    }

    async minimize() {
      return this.#ask('minimize')
    }

    async unminimize() {
      return this.#ask('unminimize')
    }

    async maximize() {
      return this.#ask('maximize')
    }

    async unmaximize() {
      return this.#ask('unmaximize')
    }

    async toggleMaximize() {
      return this.#ask('toggle_maximize')
    }

    async startDragging() {
      return this.#ask('start_dragging')
    }

    async startResizeDragging(direction) {
      return this.#set('start_resize_dragging', direction)
    }

    async requestUserAttention(requestType) {
      return this.#set('request_user_attention', requestType ?? null)
    }

    async setSize(size) {
      return this.#set('set_size', sizeArgument(size))
    }

    async setMinSize(size) {
      return this.#set('set_min_size', size ? sizeArgument(size) : null)
    }

    async setMaxSize(size) {
      return this.#set('set_max_size', size ? sizeArgument(size) : null)
    }

    async setSizeConstraints(constraints) {
      return this.#set('set_size_constraints', constraints)
    }

    async setPosition(position) {
      return this.#set('set_position', positionArgument(position))
    }

    async setFullscreen(fullscreen) {
      return this.#set('set_fullscreen', fullscreen)
    }

    async setSimpleFullscreen(fullscreen) {
      return this.#set('set_simple_fullscreen', fullscreen)
    }

    async setResizable(resizable) {
      return this.#set('set_resizable', resizable)
    }

    async setEnabled(enabled) {
      return this.#set('set_enabled', enabled)
    }

    async setMaximizable(maximizable) {
      return this.#set('set_maximizable', maximizable)
    }

    async setMinimizable(minimizable) {
      return this.#set('set_minimizable', minimizable)
    }

    async setClosable(closable) {
      return this.#set('set_closable', closable)
    }

    async setTitle(title) {
      return this.#set('set_title', title)
    }

    async setDecorations(decorations) {
      return this.#set('set_decorations', decorations)
    }

    async setShadow(enable) {
      return this.#set('set_shadow', enable)
    }

    async setEffects(effects) {
      return this.#set('set_effects', effects)
    }

    async clearEffects() {
      return this.#set('set_effects', null)
    }

    async setAlwaysOnTop(alwaysOnTop) {
      return this.#set('set_always_on_top', alwaysOnTop)
    }

    async setAlwaysOnBottom(alwaysOnBottom) {
      return this.#set('set_always_on_bottom', alwaysOnBottom)
    }

    async setContentProtected(protected_) {
      return this.#set('set_content_protected', protected_)
    }

    async setSkipTaskbar(skip) {
      return this.#set('set_skip_taskbar', skip)
    }

    async setVisibleOnAllWorkspaces(visible) {
      return this.#set('set_visible_on_all_workspaces', visible)
    }

    async setFocusable(focusable) {
      return this.#set('set_focusable', focusable)
    }

    async setIcon(icon) {
      return this.#set('set_icon', icon)
    }

    async setOverlayIcon(icon) {
      return this.#set('set_overlay_icon', icon ?? null)
    }

    async setBadgeCount(count) {
      return this.#set('set_badge_count', count ?? null)
    }

    async setBadgeLabel(label) {
      return this.#set('set_badge_label', label ?? null)
    }

    async setProgressBar(state) {
      return this.#set('set_progress_bar', state)
    }

    async setCursorGrab(grab) {
      return this.#set('set_cursor_grab', grab)
    }

    async setCursorVisible(visible) {
      return this.#set('set_cursor_visible', visible)
    }

    async setCursorIcon(icon) {
      return this.#set('set_cursor_icon', icon)
    }

    async setCursorPosition(position) {
      return this.#set('set_cursor_position', positionArgument(position))
    }

    async setIgnoreCursorEvents(ignore) {
      return this.#set('set_ignore_cursor_events', ignore)
    }

    async setBackgroundColor(color) {
      return this.#set('set_background_color', color)
    }

    async setTheme(theme) {
      return this.#set('set_theme', theme ?? null)
    }

    async setTitleBarStyle(style) {
      return this.#set('set_title_bar_style', style)
    }

    // Every operation names its window; a setter passes its one value.
    #ask(command) {
      return invoke(`plugin:window|${command}`, { label: this.label })
    }

    #set(command, value) {
      return invoke(`plugin:window|${command}`, { label: this.label, value })
    }
  }

  function getCurrentWindow() {
    return new Window(currentWindowLabel(), { skip: true })
  }

  async function getAllWindows() {
    const labels = await invoke('plugin:window|get_all_windows')
    return labels.map((label) => new Window(label, { skip: true }))
  }

  // The desktop's monitors and cursor concern no window: sent without a label.
  async function currentMonitor() {
    return monitorOf(await invoke('plugin:window|current_monitor'))
  }

  async function primaryMonitor() {
    return monitorOf(await invoke('plugin:window|primary_monitor'))
  }

  async function monitorFromPoint(x, y) {
    return monitorOf(await invoke('plugin:window|monitor_from_point', { x, y }))
  }

  async function availableMonitors() {
    return (await invoke('plugin:window|available_monitors')).map(monitorOf)
  }

  async function cursorPosition() {
    return new PhysicalPosition(await invoke('plugin:window|cursor_position'))
  }

  namespaces.window = Object.freeze({
    Window,
    CloseRequestedEvent,
    Effect,
    EffectState,
    ProgressBarStatus,
    UserAttentionType,
    LogicalPosition,
    LogicalSize,
    PhysicalPosition,
    PhysicalSize,
    availableMonitors,
    currentMonitor,
    cursorPosition,
    getAllWindows,
    getCurrentWindow,
    monitorFromPoint,
    primaryMonitor
  })
